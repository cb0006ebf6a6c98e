// Whole screens in test failures: each row as its text and as runs of colour bytes, so
// that a wrong screen shows where it differs.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "joydemo/facilities/text_screen.h"

namespace joydemo::screen_rows {

// The functions take a TextScreen or anything else with its `cell(row, column)`, such as
// an expected picture of one.

// The row's code page 437 bytes without trailing blanks.
template <typename Screen>
std::string text(const Screen& screen, int row) {
    std::string line;
    for (int column = 1; column <= TextScreen::columns; ++column) {
        line += static_cast<char>(screen.cell(row, column).character);
    }
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

// The row's colour bytes as runs, such as "0Fx20 07x60".
template <typename Screen>
std::string colours(const Screen& screen, int row) {
    std::string runs;
    int column = 1;
    while (column <= TextScreen::columns) {
        const std::uint8_t colour = screen.cell(row, column).colour;
        int length = 0;
        while (column <= TextScreen::columns && screen.cell(row, column).colour == colour) {
            ++length;
            ++column;
        }
        char run[16];
        std::snprintf(run, sizeof run, "%s%02Xx%d", runs.empty() ? "" : " ", colour, length);
        runs += run;
    }
    return runs;
}

inline std::vector<std::string> texts(const TextScreen& screen) {
    std::vector<std::string> rows;
    for (int row = 1; row <= TextScreen::rows; ++row) {
        rows.push_back(text(screen, row));
    }
    return rows;
}

inline std::vector<std::string> all_colours(const TextScreen& screen) {
    std::vector<std::string> rows;
    for (int row = 1; row <= TextScreen::rows; ++row) {
        rows.push_back(colours(screen, row));
    }
    return rows;
}

// Rows 1 to `rows.size()` as given, every later row empty.
inline std::vector<std::string> padded(std::vector<std::string> rows,
                                       const std::string& filler = "") {
    rows.resize(TextScreen::rows, filler);
    return rows;
}

}  // namespace joydemo::screen_rows
