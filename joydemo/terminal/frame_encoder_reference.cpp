/*
 * Turns a composed frame into terminal bytes by walking it row by row against a stored copy of
 * what was last sent. Each differing cell goes out as a cursor move and a colour sequence, both
 * left out where not needed, and a glyph. The copy, the cursor and the colours carry over between
 * calls, so frames must be passed in the order the terminal receives them.
 */
#include "joydemo/terminal/frame_encoder_reference.h"

#include <array>
#include <cstddef>
#include <vector>

namespace joydemo::reference {
namespace {

// The ANSI colour number of each PC colour (PC order: black, blue, green, cyan, red,
// magenta, brown, grey; the bright ones eight places on).
constexpr std::array<int, 8> ansi_of_pc = {0, 4, 2, 6, 1, 5, 3, 7};

// Colours 0 to 7 count from the dark base and 8 to 15 from the bright one: 14 with the bases 30
// and 90 gives 90 + 3, so 93.
int ansi(int pc_colour, int dark_base, int bright_base) {
    return (pc_colour < 8 ? dark_base : bright_base) +
           ansi_of_pc[static_cast<std::size_t>(pc_colour % 8)];
}

}  // namespace

TerminalFrame compose_frame(const TextScreen& screen, int width, int height) {
    TerminalFrame frame;
    joydemo::compose_frame(screen, width, height, frame);
    return frame;
}

void WholeFrameEncoder::append_colours(std::string& out, const TerminalCell& cell) const {
    std::vector<int> codes;
    // Code 0 clears whatever attributes the terminal may still have; blink is then off, so a
    // steady cell needs no 25.
    if (!colours_) {
        codes.push_back(0);
    }
    if (!colours_ || colours_->foreground != cell.foreground) {
        codes.push_back(ansi(cell.foreground, 30, 90));
    }
    if (!colours_ || colours_->background != cell.background) {
        codes.push_back(ansi(cell.background, 40, 100));
    }
    const bool blinking = colours_ && colours_->blink;
    if (cell.blink && !blinking) {
        codes.push_back(5);
    } else if (!cell.blink && blinking) {
        codes.push_back(25);
    }
    // An SGR sequence without parameters resets every attribute, so not even an empty one may go
    // out.
    if (codes.empty()) {
        return;
    }
    out += "\x1b[";
    for (std::size_t index = 0; index < codes.size(); ++index) {
        if (index != 0) {
            out += ';';
        }
        out += std::to_string(codes[index]);
    }
    out += 'm';
}

std::string WholeFrameEncoder::update(const TerminalFrame& next) {
    const bool everything =
        !shown_valid_ || shown_.width() != next.width() || shown_.height() != next.height();
    if (everything) {
        shown_.resize(next.width(), next.height());
    }
    std::string out;
    for (int row = 0; row < next.height(); ++row) {
        for (int column = 0; column < next.width(); ++column) {
            const TerminalCell& cell = next.at(row, column);
            // After a change of size the stored cells say nothing about the terminal, so they are
            // not compared.
            if (!everything && shown_.at(row, column) == cell) {
                continue;
            }
            shown_.at(row, column) = cell;
            if (!cursor_ || cursor_->row != row || cursor_->column != column) {
                out += "\x1b[";
                out += std::to_string(row + 1);
                out += ';';
                out += std::to_string(column + 1);
                out += 'H';
            }
            append_colours(out, cell);
            // Set only now, as append_colours compares the cell with the colours in force before
            // it.
            colours_ = cell;
            append_glyph(out, cell.character, encoding_);
            // Past the last column the terminal holds a pending wrap, and where its cursor
            // then stands differs between terminals.
            cursor_ = column + 1 < next.width() ? std::optional<Position>({row, column + 1})
                                                : std::nullopt;
        }
    }
    shown_valid_ = true;
    return out;
}

}  // namespace joydemo::reference
