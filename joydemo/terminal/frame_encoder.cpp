#include "joydemo/terminal/frame_encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

namespace joydemo {
namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to ANSI order
// (black, red, green, yellow, blue, magenta, cyan, white).
constexpr std::array<int, 8> ansi_colour = {0, 4, 2, 6, 1, 5, 3, 7};

int foreground_code(int pc_colour) {
    const int base = pc_colour < 8 ? 30 : 90;
    return base + ansi_colour[static_cast<std::size_t>(pc_colour % 8)];
}

int background_code(int pc_colour) {
    const int base = pc_colour < 8 ? 40 : 100;
    return base + ansi_colour[static_cast<std::size_t>(pc_colour % 8)];
}

// The largest cell, with every number as long as an int gets, takes 2 + 10 + 1 + 10 + 1
// bytes to move, 13 for the colours and 4 for a glyph.
constexpr std::size_t largest_cell_bytes = 41;

// One half of a cursor move, made beforehand for every row ("ESC [ row ;") and every
// column ("column H") of a frame: a move then costs two copies of eight bytes rather than
// two numbers made digit by digit, and every move of the figure makes one.
struct MoveHalf {
    std::array<char, 8> bytes{};
    std::uint8_t size = 0;
};

template <std::size_t count>
constexpr std::array<MoveHalf, count> move_halves(bool rows) {
    std::array<MoveHalf, count> halves{};
    for (std::size_t index = 0; index < count; ++index) {
        MoveHalf& half = halves[index];
        std::size_t size = 0;
        if (rows) {
            half.bytes[size++] = '\x1b';
            half.bytes[size++] = '[';
        }
        const std::size_t number = index + 1;
        if (number >= 100) {
            half.bytes[size++] = static_cast<char>('0' + number / 100);
        }
        if (number >= 10) {
            half.bytes[size++] = static_cast<char>('0' + number / 10 % 10);
        }
        half.bytes[size++] = static_cast<char>('0' + number % 10);
        half.bytes[size++] = rows ? ';' : 'H';
        half.size = static_cast<std::uint8_t>(size);
    }
    return halves;
}

constexpr auto row_move_halves = move_halves<static_cast<std::size_t>(largest_frame_height)>(true);
constexpr auto column_move_halves =
    move_halves<static_cast<std::size_t>(largest_frame_width)>(false);

}  // namespace

// Bytes as they go out (cursor moves, colour sequences and glyphs), gathered on the stack
// so that the string grows once for many cells rather than once a cell.
template <std::size_t capacity>
class FrameEncoder::Bytes {
  public:
    void add(char byte) { bytes_[size_++] = byte; }
    void add(std::string_view text) {
        std::copy(text.begin(), text.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(size_));
        size_ += text.size();
    }
    // In decimal; every number sent is a row, a column or a colour code, so at least 0,
    // and below 1000 but for a terminal of an unheard-of size. The count is kept aside
    // while the digits go in, as a char written may be any object to the compiler.
    void add_number(int value) {
        auto number = static_cast<unsigned int>(value);
        if (number >= 1000) {
            add_number(static_cast<int>(number / 1000));
            number %= 1000;
            add_digit(number / 100);
            add_digit(number / 10 % 10);
            add_digit(number % 10);
            return;
        }
        std::size_t size = size_;
        if (number >= 100) {
            bytes_[size++] = digit(number / 100);
            number %= 100;
        } else if (number < 10) {
            bytes_[size++] = digit(number);
            size_ = size;
            return;
        }
        // The last two digits as a pair from a table: a row or a column mostly has two.
        bytes_[size++] = digit_pairs[static_cast<std::size_t>(2 * number)];
        bytes_[size++] = digit_pairs[static_cast<std::size_t>(2 * number + 1)];
        size_ = size;
    }
    // All eight bytes go in, as a cell's room has them; the size counts those that belong.
    void add_move_half(const MoveHalf& half) {
        std::copy(half.bytes.begin(), half.bytes.end(),
                  bytes_.begin() + static_cast<std::ptrdiff_t>(size_));
        size_ += half.size;
    }
    // All four bytes go in whatever the glyph's size, as a cell's room has them, and the
    // size counts those that belong to it: cheaper than a loop over one to four.
    void add_glyph(const Glyph& glyph) {
        std::copy(glyph.bytes.begin(), glyph.bytes.end(),
                  bytes_.begin() + static_cast<std::ptrdiff_t>(size_));
        size_ += glyph.size;
    }
    std::size_t size() const { return size_; }
    void resize(std::size_t size) { size_ = size; }
    bool room_for_a_cell() const { return capacity - size_ >= largest_cell_bytes; }
    // Hands the bytes to `out` and starts over empty.
    void move_into(std::string& out) {
        out.append(bytes_.data(), size_);
        size_ = 0;
    }

  private:
    static constexpr std::array<char, 200> digit_pairs = [] {
        std::array<char, 200> pairs{};
        for (std::size_t number = 0; number < 100; ++number) {
            pairs[2 * number] = static_cast<char>('0' + number / 10);
            pairs[2 * number + 1] = static_cast<char>('0' + number % 10);
        }
        return pairs;
    }();

    static char digit(unsigned int value) { return static_cast<char>('0' + value); }
    void add_digit(unsigned int value) { add(digit(value)); }

    // Only the first `size_` bytes are ever read; filling the rest would cost more than
    // the cell itself.
    std::array<char, capacity> bytes_;
    std::size_t size_ = 0;
};

namespace {

// One cell's bytes, for a cell sent alone.
constexpr std::size_t cell_capacity = 48;
// The marked cells' bytes of one update, enough for the cells of a figure's move and for
// a short text, in one append.
constexpr std::size_t update_capacity = 512;

// Each colour byte's terminal colours, made at compile time: a cell's conversion is then
// one lookup rather than three fields taken apart.
constexpr std::array<TerminalCell, 256> terminal_colours = [] {
    std::array<TerminalCell, 256> colours{};
    for (std::size_t byte = 0; byte < colours.size(); ++byte) {
        const auto colour = static_cast<std::uint8_t>(byte);
        colours[byte] = TerminalCell{0, colour_byte::foreground(colour),
                                     colour_byte::background(colour), colour_byte::blinks(colour)};
    }
    return colours;
}();

TerminalCell from_colour_byte(const Cell& cell) {
    TerminalCell terminal = terminal_colours[cell.colour];
    terminal.character = cell.character;
    return terminal;
}

}  // namespace

TerminalFrame::TerminalFrame(int width, int height) {
    resize(width, height);
}

void TerminalFrame::resize(int width, int height) {
    width_ = std::clamp(width, 0, largest_frame_width);
    height_ = std::clamp(height, 0, largest_frame_height);
    cells_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
}

void compose_frame(const TextScreen& screen, int width, int height, TerminalFrame& frame) {
    frame.resize(width, height);
    const TerminalCell border{0x20, 7, screen.border(), false};
    for (int row = 0; row < frame.height(); ++row) {
        for (int column = 0; column < frame.width(); ++column) {
            const bool on_screen = row < TextScreen::rows && column < TextScreen::columns;
            frame.at(row, column) =
                on_screen ? from_colour_byte(screen.cell(row + 1, column + 1)) : border;
        }
    }
    if (width < TextScreen::columns || height < TextScreen::rows) {
        const int last_row = frame.height() - 1;
        for (int column = 0; column < frame.width() && last_row >= 0; ++column) {
            const auto index = static_cast<std::size_t>(column);
            const std::uint8_t character = index < too_small_message.size()
                                               ? static_cast<std::uint8_t>(too_small_message[index])
                                               : std::uint8_t{0x20};
            frame.at(last_row, column) = TerminalCell{character, 15, 4, false};
        }
    }
}

FrameEncoder::FrameEncoder(TextEncoding encoding) {
    // Each glyph's bytes once, not at every cell sent.
    std::string bytes;
    for (std::size_t byte = 0; byte < glyphs_.size(); ++byte) {
        bytes.clear();
        append_glyph(bytes, static_cast<std::uint8_t>(byte), encoding);
        Glyph& glyph = glyphs_[byte];
        glyph.size = static_cast<std::uint8_t>(std::min(bytes.size(), glyph.bytes.size()));
        std::copy_n(bytes.begin(), glyph.size, glyph.bytes.begin());
    }
}

void FrameEncoder::invalidate() {
    shown_valid_ = false;
    cursor_known_ = false;
    colours_known_ = false;
}

void FrameEncoder::update(const TextScreen& screen, int width, int height, std::string& out) {
    if (!shown_valid_ || width != terminal_width_ || height != terminal_height_) {
        repaint(screen, width, height, out);
    } else if (screen.every_cell_changed() || screen.border_changed()) {
        update_rows(screen, out);
    } else if (screen.anything_changed()) {
        update_marked_cells(screen, out);
    }
}

void FrameEncoder::repaint(const TextScreen& screen, int width, int height, std::string& out) {
    terminal_width_ = width;
    terminal_height_ = height;
    compose_frame(screen, width, height, next_);
    message_row_ =
        width < TextScreen::columns || height < TextScreen::rows ? next_.height() - 1 : -1;
    shown_.resize(next_.width(), next_.height());
    shown_valid_ = false;
    for (int row = 0; row < next_.height(); ++row) {
        for (int column = 0; column < next_.width(); ++column) {
            send(out, row, column, next_.at(row, column));
        }
    }
    shown_valid_ = true;
}

void FrameEncoder::send_screen_cell(const TextScreen& screen, int row, int column,
                                    std::string& out) {
    if (row < shown_.height() && column < shown_.width() && row != message_row_) {
        send(out, row, column, from_colour_byte(screen.cell(row + 1, column + 1)));
    }
}

void FrameEncoder::update_rows(const TextScreen& screen, std::string& out) {
    const bool every_cell = screen.every_cell_changed();
    const bool border_changed = screen.border_changed();
    const TerminalCell border{0x20, 7, screen.border(), false};
    const TextScreen::ChangeWords& words = screen.changed_cells();
    // Row by row, the screen's part before the border's, as a whole frame goes, so
    // that the bytes are the same either way.
    for (int row = 0; row < shown_.height(); ++row) {
        if (row == message_row_) {
            continue;
        }
        const int screen_columns = row < TextScreen::rows ? TextScreen::columns : 0;
        for (int column = 0; column < std::min(screen_columns, shown_.width()); ++column) {
            const auto index = static_cast<std::size_t>(row * TextScreen::columns + column);
            const bool marked = ((words[index / TextScreen::change_word_bits] >>
                                  (index % TextScreen::change_word_bits)) &
                                 1u) != 0;
            if (every_cell || marked) {
                send_screen_cell(screen, row, column, out);
            }
        }
        if (border_changed) {
            for (int column = screen_columns; column < shown_.width(); ++column) {
                send(out, row, column, border);
            }
        }
    }
}

void FrameEncoder::update_marked_cells(const TextScreen& screen, std::string& out) {
    // The marks come row by row, as a whole frame goes. This is the path of every move,
    // so it does send_screen_cell's and send's work itself, with one append at the end.
    // The frame is valid here: an invalid one is repainted instead.
    const TextScreen::ChangeWords& words = screen.changed_cells();
    const int rows_shown = shown_.height();
    const int columns_shown = shown_.width();
    Bytes<update_capacity> bytes;
    for (std::size_t word = screen.first_changed_word(); word < screen.changed_words_end();
         ++word) {
        std::uint64_t bits = words[word];
        while (bits != 0) {
            const auto bit = static_cast<std::size_t>(std::countr_zero(bits));
            bits &= bits - 1;
            const auto index = static_cast<int>(word * TextScreen::change_word_bits + bit);
            const int row = index / TextScreen::columns;
            const int column = index % TextScreen::columns;
            if (row >= rows_shown || column >= columns_shown || row == message_row_) {
                continue;
            }
            const TerminalCell cell = from_colour_byte(screen.cell(row + 1, column + 1));
            TerminalCell& shown = shown_.at(row, column);
            if (shown == cell) {
                continue;
            }
            shown = cell;
            if (!bytes.room_for_a_cell()) {
                bytes.move_into(out);
            }
            encode(bytes, row, column, cell);
        }
    }
    bytes.move_into(out);
}

void FrameEncoder::send(std::string& out, int row, int column, const TerminalCell& cell) {
    TerminalCell& shown = shown_.at(row, column);
    if (shown_valid_ && shown == cell) {
        return;
    }
    shown = cell;
    Bytes<cell_capacity> bytes;
    encode(bytes, row, column, cell);
    bytes.move_into(out);
}

// The per-cell steps are inline so that the compiler may fold them into their callers:
// as members of external linkage in position-independent code (cmake/hardening.cmake)
// they would otherwise count as interposable and stay calls.
template <std::size_t capacity>
inline void FrameEncoder::encode(Bytes<capacity>& out, int row, int column,
                                 const TerminalCell& cell) {
    move_to(out, row, column);
    set_colours(out, cell);
    out.add_glyph(glyphs_[cell.character]);
    // After the last column the terminal holds a pending wrap; where the cursor then
    // stands differs between terminals, so it counts as unknown.
    cursor_known_ = column + 1 < shown_.width();
    cursor_column_ = column + 1;
}

template <std::size_t capacity>
inline void FrameEncoder::move_to(Bytes<capacity>& out, int row, int column) {
    if (cursor_known_ && cursor_row_ == row && cursor_column_ == column) {
        return;
    }
    // A frame's cells are all within the tables; the digits are made only for a cell
    // beyond them, which no frame has.
    if (row < largest_frame_height && column < largest_frame_width) {
        out.add_move_half(row_move_halves[static_cast<std::size_t>(row)]);
        out.add_move_half(column_move_halves[static_cast<std::size_t>(column)]);
    } else {
        out.add("\x1b[");
        out.add_number(row + 1);
        out.add(';');
        out.add_number(column + 1);
        out.add('H');
    }
    cursor_known_ = true;
    cursor_row_ = row;
    cursor_column_ = column;
}

template <std::size_t capacity>
inline void FrameEncoder::set_colours(Bytes<capacity>& out, const TerminalCell& cell) {
    if (colours_known_ && TerminalCell::same_colours(colours_, cell)) {
        return;
    }
    const std::size_t start = out.size();
    out.add("\x1b[");
    const std::size_t parameters = out.size();
    const auto add = [&out, parameters](int code) {
        if (out.size() > parameters) {
            out.add(';');
        }
        out.add_number(code);
    };
    if (!colours_known_) {
        add(0);
    }
    if (!colours_known_ || colours_.foreground != cell.foreground) {
        add(foreground_code(cell.foreground));
    }
    if (!colours_known_ || colours_.background != cell.background) {
        add(background_code(cell.background));
    }
    if (cell.blink && (!colours_known_ || !colours_.blink)) {
        add(5);
    } else if (!cell.blink && colours_known_ && colours_.blink) {
        add(25);
    }
    if (out.size() > parameters) {
        out.add('m');
    } else {
        out.resize(start);
    }
    colours_ = cell;
    colours_known_ = true;
}

}  // namespace joydemo
