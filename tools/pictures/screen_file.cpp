/*
 * Keeps a grid of character cells and turns it into text and back. Writing and reading must agree
 * on the form: a size line, then for each row the glyphs between bars, followed by runs of equal
 * colours. Reading builds the grid from the size line first, then fills each row's glyphs before
 * its colours, and stops with an exception at the first line that does not fit.
 */
#include "tools/pictures/screen_file.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/cp437.h"

namespace pictures {
namespace {

// Big enough for the widest terminal a picture could be taken of, small enough that the
// image's size cannot overflow.
constexpr int largest_side = 1000;

std::runtime_error bad_line(int number, const std::string& why) {
    return std::runtime_error("line " + std::to_string(number) + ": " + why);
}

// The whole of the text must be the number: from_chars stops at the first character it cannot use,
// so "20a" fails the check on the end, and an empty text, a leading space or an "0x" prefix fails
// as well.
int parse_number(std::string_view text, int base, int line_number) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc{} || end != text.data() + text.size()) {
        throw bad_line(line_number, "\"" + std::string(text) + "\" is no number");
    }
    return value;
}

}  // namespace

ScreenFile::ScreenFile(int width, int height) : width_(width), height_(height) {
    if (width < 1 || height < 1 || width > largest_side || height > largest_side) {
        throw std::out_of_range("a screen of " + std::to_string(width) + "x" +
                                std::to_string(height) + " cells");
    }
    // Every cell starts as a space in colour 0x07, the defaults of ScreenCell. The size is checked
    // before this, so there are at most 1000 x 1000 cells.
    cells_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

// Cells lie row after row. On a screen 80 wide, row 2, column 1 is index 80.
std::size_t ScreenFile::index(int row, int column) const {
    if (row < 1 || row > height_ || column < 1 || column > width_) {
        throw std::out_of_range("no such cell");
    }
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(column - 1);
}

const ScreenCell& ScreenFile::cell(int row, int column) const {
    return cells_[index(row, column)];
}

ScreenCell& ScreenFile::cell(int row, int column) {
    return cells_[index(row, column)];
}

void ScreenFile::write(std::ostream& out) const {
    out << width_ << 'x' << height_ << '\n';
    for (int row = 1; row <= height_; ++row) {
        std::string line = "|";
        for (int column = 1; column <= width_; ++column) {
            char utf8[4];
            line.append(utf8, cp437::encode_utf8(cell(row, column).glyph, utf8));
        }
        line += '|';
        int column = 1;
        while (column <= width_) {
            const std::uint8_t colour = cell(row, column).colour;
            int length = 0;
            // The inner loop moves the outer loop's column on, so the next run starts at the first
            // cell of another colour.
            for (; column <= width_ && cell(row, column).colour == colour; ++column) {
                ++length;
            }
            char run[16];
            std::snprintf(run, sizeof run, " %02Xx%d", colour, length);
            line += run;
        }
        out << line << '\n';
    }
}

ScreenFile ScreenFile::read(std::istream& in) {
    std::string line;
    if (!std::getline(in, line) || line.find('x') == std::string::npos) {
        throw bad_line(1, "the size (such as \"80x25\") is missing");
    }
    // A view into line, so it must be used up before the next getline overwrites the buffer.
    const std::string_view size = line;
    const std::size_t cross = size.find('x');
    ScreenFile screen(parse_number(size.substr(0, cross), 10, 1),
                      parse_number(size.substr(cross + 1), 10, 1));
    for (int row = 1; row <= screen.height(); ++row) {
        const int number = row + 1;
        if (!std::getline(in, line) || line.empty() || line.front() != '|') {
            throw bad_line(number, "a row must start with |");
        }
        std::string_view rest = std::string_view(line).substr(1);
        // Glyphs are counted, not searched for the closing bar, so a | may itself be a glyph in
        // the row.
        for (int column = 1; column <= screen.width(); ++column) {
            const auto character = cp437::decode_utf8(rest);
            if (!character) {
                throw bad_line(number, "the row has fewer glyphs than the screen is wide");
            }
            screen.cell(row, column).glyph = character->code_point;
            rest.remove_prefix(character->length);
        }
        if (rest.empty() || rest.front() != '|') {
            throw bad_line(number, "the row's glyphs must end with |");
        }
        rest.remove_prefix(1);
        int column = 1;
        while (!rest.empty()) {
            // " CCxN": a colour byte in hex for N cells.
            const std::size_t cross_at = rest.find('x');
            if (rest.front() != ' ' || cross_at == std::string_view::npos) {
                throw bad_line(number, "colours must be runs such as \" 07x80\"");
            }
            // The last run has no space after it, so find gives npos and the minimum takes the
            // rest of the line. For " 0Fx20 07x60" the first run ends at 6, with its x at 3.
            const std::size_t run_end = std::min(rest.find(' ', 1), rest.size());
            const int colour = parse_number(rest.substr(1, cross_at - 1), 16, number);
            const int length =
                parse_number(rest.substr(cross_at + 1, run_end - cross_at - 1), 10, number);
            // A run may fill only what is left of the row: at column 21 of 80, at most 60 cells.
            if (colour > std::numeric_limits<std::uint8_t>::max() || length < 1 ||
                length > screen.width() - column + 1) {
                throw bad_line(number, "a colour run out of range");
            }
            for (const int last = column + length; column < last; ++column) {
                screen.cell(row, column).colour = static_cast<std::uint8_t>(colour);
            }
            rest.remove_prefix(run_end);
        }
        // Longer runs were refused above, so this catches runs that end too early.
        if (column != screen.width() + 1) {
            throw bad_line(number, "the colours do not cover the row");
        }
    }
    if (std::getline(in, line)) {
        throw bad_line(screen.height() + 2, "more rows than the size says");
    }
    return screen;
}

}  // namespace pictures
