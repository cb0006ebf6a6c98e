#include "joydemo/terminal/frame_encoder.h"

#include <algorithm>
#include <array>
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

void append_number(std::string& out, int value) {
    char digits[12];
    int length = 0;
    do {
        digits[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (length > 0) {
        out += digits[--length];
    }
}

TerminalCell from_colour_byte(const Cell& cell) {
    return TerminalCell{cell.character, static_cast<std::uint8_t>(cell.colour & 0x0F),
                        static_cast<std::uint8_t>((cell.colour >> 4) & 0x07),
                        (cell.colour & 0x80) != 0};
}

}  // namespace

TerminalFrame::TerminalFrame(int width, int height)
    : width_(width),
      height_(height),
      cells_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}

const TerminalCell& TerminalFrame::at(int row, int column) const {
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
                  static_cast<std::size_t>(column)];
}

TerminalCell& TerminalFrame::at(int row, int column) {
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
                  static_cast<std::size_t>(column)];
}

TerminalFrame compose_frame(const TextScreen& screen, int width, int height) {
    TerminalFrame frame(width, height);
    const TerminalCell border{0x20, 7, screen.border(), false};
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const bool on_screen = row < TextScreen::rows && column < TextScreen::columns;
            frame.at(row, column) =
                on_screen ? from_colour_byte(screen.cell(row + 1, column + 1)) : border;
        }
    }
    if (width < TextScreen::columns || height < TextScreen::rows) {
        const int last_row = height - 1;
        for (int column = 0; column < width && last_row >= 0; ++column) {
            const auto index = static_cast<std::size_t>(column);
            const std::uint8_t character = index < too_small_message.size()
                                               ? static_cast<std::uint8_t>(too_small_message[index])
                                               : std::uint8_t{0x20};
            frame.at(last_row, column) = TerminalCell{character, 15, 4, false};
        }
    }
    return frame;
}

void FrameEncoder::invalidate() {
    shown_valid_ = false;
    cursor_known_ = false;
    colours_known_ = false;
}

std::string FrameEncoder::update(const TerminalFrame& next) {
    const bool everything =
        !shown_valid_ || shown_.width() != next.width() || shown_.height() != next.height();
    std::string out;
    for (int row = 0; row < next.height(); ++row) {
        for (int column = 0; column < next.width(); ++column) {
            const TerminalCell& cell = next.at(row, column);
            if (!everything && shown_.at(row, column) == cell) {
                continue;
            }
            move_to(out, row, column);
            set_colours(out, cell);
            append_glyph(out, cell.character, encoding_);
            // After the last column the terminal holds a pending wrap; where the cursor
            // then stands differs between terminals, so it counts as unknown.
            cursor_known_ = column + 1 < next.width();
            cursor_column_ = column + 1;
        }
    }
    shown_ = next;
    shown_valid_ = true;
    return out;
}

void FrameEncoder::move_to(std::string& out, int row, int column) {
    if (cursor_known_ && cursor_row_ == row && cursor_column_ == column) {
        return;
    }
    out += "\x1b[";
    append_number(out, row + 1);
    out += ';';
    append_number(out, column + 1);
    out += 'H';
    cursor_known_ = true;
    cursor_row_ = row;
    cursor_column_ = column;
}

void FrameEncoder::set_colours(std::string& out, const TerminalCell& cell) {
    std::string parameters;
    const auto add = [&parameters](int code) {
        if (!parameters.empty()) {
            parameters += ';';
        }
        append_number(parameters, code);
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
    if (!parameters.empty()) {
        out += "\x1b[";
        out += parameters;
        out += 'm';
    }
    colours_ = cell;
    colours_known_ = true;
}

}  // namespace joydemo
