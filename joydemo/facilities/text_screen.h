// The PC text screen as the program sees it: 25 rows of 80 cells, each a code page 437
// byte and a colour byte, with the border colour, the current colour byte, the output
// position and the held wrap at the end of the last row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace joydemo {

// The colour byte of a cell: bits 0 to 3 the foreground, bits 4 to 6 the background,
// bit 7 blink, as the PC's text mode has it.
namespace colour_byte {
constexpr std::uint8_t foreground(std::uint8_t colour) {
    return colour & 0x0F;
}
constexpr std::uint8_t background(std::uint8_t colour) {
    return (colour >> 4) & 0x07;
}
constexpr bool blinks(std::uint8_t colour) {
    return (colour & 0x80) != 0;
}
// `colour` with foreground 0 to 15 and the blink given, its background kept.
constexpr std::uint8_t with_foreground(std::uint8_t colour, std::uint8_t foreground, bool blink) {
    return static_cast<std::uint8_t>((colour & 0x70) | (blink ? 0x80 : 0x00) | (foreground & 0x0F));
}
// `colour` with background 0 to 7, its foreground and blink kept.
constexpr std::uint8_t with_background(std::uint8_t colour, std::uint8_t background) {
    return static_cast<std::uint8_t>((colour & 0x8F) | ((background & 0x07) << 4));
}
}  // namespace colour_byte

struct Cell {
    std::uint8_t character = 0x20;
    std::uint8_t colour = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

class TextScreen {
  public:
    static constexpr int rows = 25;
    static constexpr int columns = 80;
    static constexpr std::uint8_t start_colour = 0x07;

    // Rows and columns count from 1. Here, not in the source file: the display looks up
    // each changed cell, and a call would cost more than the lookup.
    const Cell& cell(int row, int column) const {
        return cells_[static_cast<std::size_t>((row - 1) * columns + (column - 1))];
    }

    std::uint8_t colour() const { return colour_; }
    std::uint8_t border() const { return border_; }
    // While a wrap is held the position stays on row 25, column 80.
    int row() const { return row_; }
    int column() const { return column_; }
    bool wrap_held() const { return wrap_held_; }

    void set_colour(std::uint8_t colour_byte) { colour_ = colour_byte; }
    void set_border(std::uint8_t border) {
        border_changed_ = border_changed_ || border != border_;
        border_ = border;
    }

    // Writes each byte as a glyph in the current colour; no byte is a control code. A
    // text of at most 80 bytes that does not fit before column 81 starts on a new line.
    // After the last byte written into row 25, column 80 the wrap is held, not scrolled.
    // An empty text writes nothing and leaves a held wrap alone.
    void print_text(std::string_view text);
    // To column 1 of the next row, scrolling on row 25 (twice for a held wrap).
    void print_line_end();
    // Moves the output position and drops a held wrap.
    void locate(int row, int column);
    // Blanks every cell in the current colour, home position, drops a held wrap.
    void clear();
    // The screen as a freshly set video mode leaves it: blank light grey on black, black
    // border, colour byte 7, home position.
    void reset();

    // What changed since the display last caught up, so that bringing it up to date
    // costs what changed and not the whole screen. A cell's bit may be set where the
    // cell was written over with what it held; clearing and scrolling mark every cell.
    // Cells count from 0, row by row.
    static constexpr std::size_t cell_count = static_cast<std::size_t>(rows * columns);
    static constexpr std::size_t change_word_bits = 64;
    using ChangeWords = std::array<std::uint64_t, (cell_count + 63) / 64>;
    const ChangeWords& changed_cells() const { return changed_; }
    // The words of `changed_cells` that may hold a mark, [first, end): every word
    // outside is 0, so that a pass that changed two cells looks at a word or two.
    std::size_t first_changed_word() const { return first_changed_word_; }
    std::size_t changed_words_end() const { return changed_words_end_; }
    bool every_cell_changed() const { return every_cell_changed_; }
    bool border_changed() const { return border_changed_; }
    bool anything_changed() const { return any_cell_changed_ || border_changed_; }
    void caught_up();

    // The contents as the program sees them; what changed since the display last
    // caught up is not part of it.
    friend bool operator==(const TextScreen& left, const TextScreen& right) {
        return left.cells_ == right.cells_ && left.colour_ == right.colour_ &&
               left.border_ == right.border_ && left.row_ == right.row_ &&
               left.column_ == right.column_ && left.wrap_held_ == right.wrap_held_;
    }

  private:
    // print_text's every other case, apart so that the one byte's case stays as lean as
    // the figure's moves need it.
    [[gnu::noinline]] void print_any_text(std::string_view text);
    void put(int row, int column, Cell cell);
    void mark_every_cell();
    void scroll();
    void new_line();

    std::array<Cell, rows * columns> cells_{};
    std::uint8_t colour_ = start_colour;
    std::uint8_t border_ = 0;
    int row_ = 1;
    int column_ = 1;
    bool wrap_held_ = false;

    ChangeWords changed_{};
    std::size_t first_changed_word_ = 0;
    std::size_t changed_words_end_ = 0;
    bool any_cell_changed_ = true;
    bool every_cell_changed_ = true;
    bool border_changed_ = true;
};

}  // namespace joydemo
