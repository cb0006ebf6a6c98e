// What the terminal shows, cell by cell, and the bytes that bring it from one frame to
// the next: only cells that differ are sent, the cursor move is left out for the cell
// right after the last one written, and the colour sequence when the colours stay.
//
// A frame covers what can show something: the screen and the border around it, up to
// `largest_frame_width` x `largest_frame_height` cells from the top left. Beyond that a
// terminal of any size shows nothing, so its memory and a repaint stay bounded whatever
// size the terminal reports.
//
// Hand-written xterm sequences (CUP, SGR) that xterm, tmux, screen and the Linux console
// all understand; no terminfo, whose screen model would fight the PC's exact cells.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "joydemo/facilities/text_screen.h"
#include "joydemo/terminal/terminal_text.h"

namespace joydemo {

// One terminal cell: a code page 437 character in PC colours (background 0 to 15, since
// the border may be a bright colour).
struct TerminalCell {
    std::uint8_t character = 0x20;
    std::uint8_t foreground = 7;
    std::uint8_t background = 0;
    bool blink = false;
    // The four bytes as one word: every update compares cells, and field by field the
    // compiler makes four comparisons of it.
    friend bool operator==(const TerminalCell& left, const TerminalCell& right) {
        return std::bit_cast<std::uint32_t>(left) == std::bit_cast<std::uint32_t>(right);
    }
    // Whether the colours are the same, the character left aside.
    static bool same_colours(const TerminalCell& left, const TerminalCell& right) {
        constexpr std::uint32_t colours =
            std::endian::native == std::endian::little ? 0xFFFFFF00u : 0x00FFFFFFu;
        return ((std::bit_cast<std::uint32_t>(left) ^ std::bit_cast<std::uint32_t>(right)) &
                colours) == 0;
    }
};
static_assert(sizeof(TerminalCell) == sizeof(std::uint32_t));

inline constexpr int largest_frame_width = 512;
inline constexpr int largest_frame_height = 200;

class TerminalFrame {
  public:
    TerminalFrame() = default;
    TerminalFrame(int width, int height);

    // The frame for a terminal of `width` x `height`, its cells left as they were where
    // the size stays; keeps the memory it has.
    void resize(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // Rows and columns count from 0. Here, not in the source file: a move looks up two
    // cells, and a call for each would cost more than the lookup.
    const TerminalCell& at(int row, int column) const { return cells_[index(row, column)]; }
    TerminalCell& at(int row, int column) { return cells_[index(row, column)]; }

  private:
    std::size_t index(int row, int column) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(column);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<TerminalCell> cells_;
};

// The one line shown when the terminal cannot hold the whole screen: what is needed and
// how to get it, the need first, as a narrow terminal cuts the rest (code page 437).
inline constexpr std::string_view too_small_message =
    "Terminal zu klein: 80x25 Zeichen n\x94tig. Fenster vergr\x94\xE1"
    "ern.";

// The screen at the top left of a terminal of `width` x `height` cells, the rest in the
// border colour, as far as a frame reaches. A terminal too small for the screen shows as
// much of it as fits, with `too_small_message` on its last row.
void compose_frame(const TextScreen& screen, int width, int height, TerminalFrame& frame);

class FrameEncoder {
  public:
    explicit FrameEncoder(TextEncoding encoding);

    // Appends to `out` the bytes that bring a terminal of `width` x `height` to `screen`.
    // Only the cells that `screen` marks as changed since the last call are looked at,
    // unless the size changed or `invalidate` came between: then every cell.
    void update(const TextScreen& screen, int width, int height, std::string& out);
    // The terminal's contents, cursor and colours are unknown from here on.
    void invalidate();

  private:
    template <std::size_t capacity>
    class Bytes;
    struct Glyph {
        std::array<char, 4> bytes{};
        std::uint8_t size = 0;
    };

    void repaint(const TextScreen& screen, int width, int height, std::string& out);
    // Every row of the frame, for a clear, a scroll or a new border.
    void update_rows(const TextScreen& screen, std::string& out);
    // Only the cells the screen marks, for what the program draws pass by pass.
    void update_marked_cells(const TextScreen& screen, std::string& out);
    void send_screen_cell(const TextScreen& screen, int row, int column, std::string& out);
    // Sends `cell` at (row, column) where the terminal shows something else.
    void send(std::string& out, int row, int column, const TerminalCell& cell);
    // The bytes that put `cell` at (row, column), into `out`, which has room for them.
    template <std::size_t capacity>
    void encode(Bytes<capacity>& out, int row, int column, const TerminalCell& cell);
    template <std::size_t capacity>
    void move_to(Bytes<capacity>& out, int row, int column);
    // Leaves the colours alone where they stay.
    template <std::size_t capacity>
    void set_colours(Bytes<capacity>& out, const TerminalCell& cell);

    // The bytes of each code page 437 byte's glyph in the terminal's encoding.
    std::array<Glyph, 256> glyphs_{};
    TerminalFrame shown_;
    TerminalFrame next_;
    bool shown_valid_ = false;
    // The terminal size the frame was made for, and the row that says it is too small
    // (-1 where it is large enough).
    int terminal_width_ = 0;
    int terminal_height_ = 0;
    int message_row_ = -1;
    // Where the next glyph lands, when known.
    bool cursor_known_ = false;
    int cursor_row_ = 0;
    int cursor_column_ = 0;
    bool colours_known_ = false;
    TerminalCell colours_;
};

}  // namespace joydemo
