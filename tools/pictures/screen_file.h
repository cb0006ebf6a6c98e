// A text screen as the pictures are drawn from it: a grid of cells, each the glyph it
// shows and a PC colour byte, kept in a text file that a person can read and a diff can
// show. One line a row: the row's glyphs in UTF-8 between bars, then its colours as runs
// ("|Joystick-Kalibration   ...| 0Fx20 07x60"), under a first line with the size ("80x25").
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

namespace pictures {

struct ScreenCell {
    char32_t glyph = U' ';
    // Bits 0 to 3 foreground, 4 to 6 background, 7 blink, as on the PC.
    std::uint8_t colour = 0x07;
    friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

class ScreenFile {
  public:
    ScreenFile(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // Rows and columns count from 1.
    const ScreenCell& cell(int row, int column) const;
    ScreenCell& cell(int row, int column);

    void write(std::ostream& out) const;
    // Throws std::runtime_error naming the line that is not in the form `write` gives.
    static ScreenFile read(std::istream& in);

  private:
    std::size_t index(int row, int column) const;

    int width_;
    int height_;
    std::vector<ScreenCell> cells_;
};

}  // namespace pictures
