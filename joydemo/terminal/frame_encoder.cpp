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

}  // namespace

// The bytes of one cell as they go out (a cursor move, a colour sequence and a glyph),
// gathered on the stack so that the string grows once a cell. The largest, with every
// number as long as an int gets, takes 2 + 10 + 1 + 10 + 1 bytes to move, 13 for the
// colours and 4 for a glyph.
class FrameEncoder::CellBytes {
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
        }
        if (number >= 10) {
            bytes_[size++] = digit(number / 10 % 10);
        }
        bytes_[size++] = digit(number % 10);
        size_ = size;
    }
    std::size_t size() const { return size_; }
    void resize(std::size_t size) { size_ = size; }
    void append_to(std::string& out) const { out.append(bytes_.data(), size_); }

  private:
    static char digit(unsigned int value) { return static_cast<char>('0' + value); }
    void add_digit(unsigned int value) { add(digit(value)); }

    // Only the first `size_` bytes are ever read; filling the rest would cost more than
    // the cell itself.
    std::array<char, 48> bytes_;
    std::size_t size_ = 0;
};

namespace {

TerminalCell from_colour_byte(const Cell& cell) {
    return TerminalCell{cell.character, colour_byte::foreground(cell.colour),
                        colour_byte::background(cell.colour), colour_byte::blinks(cell.colour)};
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

const TerminalCell& TerminalFrame::at(int row, int column) const {
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
                  static_cast<std::size_t>(column)];
}

TerminalCell& TerminalFrame::at(int row, int column) {
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
                  static_cast<std::size_t>(column)];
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
    // The marks come row by row, as a whole frame goes.
    const TextScreen::ChangeWords& words = screen.changed_cells();
    for (std::size_t word = screen.first_changed_word(); word < screen.changed_words_end();
         ++word) {
        std::uint64_t bits = words[word];
        while (bits != 0) {
            const auto bit = static_cast<std::size_t>(std::countr_zero(bits));
            bits &= bits - 1;
            const auto index = static_cast<int>(word * TextScreen::change_word_bits + bit);
            send_screen_cell(screen, index / TextScreen::columns, index % TextScreen::columns, out);
        }
    }
}

void FrameEncoder::send(std::string& out, int row, int column, const TerminalCell& cell) {
    TerminalCell& shown = shown_.at(row, column);
    if (shown_valid_ && shown == cell) {
        return;
    }
    shown = cell;
    CellBytes bytes;
    move_to(bytes, row, column);
    set_colours(bytes, cell);
    const Glyph& glyph = glyphs_[cell.character];
    for (std::size_t index = 0; index < glyph.size; ++index) {
        bytes.add(glyph.bytes[index]);
    }
    bytes.append_to(out);
    // After the last column the terminal holds a pending wrap; where the cursor then
    // stands differs between terminals, so it counts as unknown.
    cursor_known_ = column + 1 < shown_.width();
    cursor_column_ = column + 1;
}

void FrameEncoder::move_to(CellBytes& out, int row, int column) {
    if (cursor_known_ && cursor_row_ == row && cursor_column_ == column) {
        return;
    }
    out.add("\x1b[");
    out.add_number(row + 1);
    out.add(';');
    out.add_number(column + 1);
    out.add('H');
    cursor_known_ = true;
    cursor_row_ = row;
    cursor_column_ = column;
}

void FrameEncoder::set_colours(CellBytes& out, const TerminalCell& cell) {
    if (colours_known_ && colours_.foreground == cell.foreground &&
        colours_.background == cell.background && colours_.blink == cell.blink) {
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
