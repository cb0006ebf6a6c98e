// An expected text screen, painted the way the program's dialogue describes its screens:
// a blank screen in one colour, texts written at rows and columns in their colours, and
// the border. `screen_shows` compares a whole screen with it, cell by cell, and names the
// rows that differ with their text and their colours.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "joydemo/facilities/text_screen.h"

namespace joydemo::testing {

class ScreenPicture {
  public:
    ScreenPicture(std::uint8_t blank_colour, std::uint8_t border);
    static ScreenPicture of(const TextScreen& screen);

    // Writes `utf8_text` from (row, column) on in `colour`; it must fit on the row.
    ScreenPicture& write(int row, int column, std::string_view utf8_text, std::uint8_t colour);
    // Moves every row up by `count`, the new bottom rows blank in `blank_colour`, as the
    // screen scrolls.
    ScreenPicture& scroll(int count, std::uint8_t blank_colour);

    const Cell& cell(int row, int column) const;
    std::uint8_t border() const { return border_; }

    // The row's text in UTF-8 without its trailing blanks.
    std::string row_text(int row) const;
    // The row's colour bytes as runs, such as "0Fx20 07x60".
    std::string row_colours(int row) const;

    friend bool operator==(const ScreenPicture&, const ScreenPicture&) = default;

  private:
    static std::size_t index(int row, int column);
    Cell& cell_at(int row, int column);

    std::array<Cell, TextScreen::rows * TextScreen::columns> cells_{};
    std::uint8_t border_ = 0;
};

::testing::AssertionResult screen_shows(const TextScreen& actual, const ScreenPicture& expected);

}  // namespace joydemo::testing
