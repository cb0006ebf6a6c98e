/*
 * Paints an expected screen into an array of cells and turns an actual screen into the same type,
 * so that one `==` compares cells and border together. Texts come in as UTF-8 but are stored as
 * code page 437 bytes, one to a cell, and are turned back into UTF-8 for the failure message. Cell
 * access by row and column goes through `index`, which counts both from 1 and throws outside the
 * screen.
 */
#include "joydemo/testing/screen_picture.h"

#include <cstdio>
#include <stdexcept>

#include "joydemo/testing/cp437_text.h"
#include "joydemo/testing/screen_rows.h"

namespace joydemo::testing {
namespace {

std::string hex_byte(std::uint8_t byte) {
    // Two hex digits and the terminating null.
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", byte);
    return digits;
}

}  // namespace

ScreenPicture::ScreenPicture(std::uint8_t blank_colour, std::uint8_t border) : border_(border) {
    cells_.fill(Cell{0x20, blank_colour});
}

ScreenPicture ScreenPicture::of(const TextScreen& screen) {
    // The blank colour has no effect here, as the loops below overwrite each cell; only the border
    // is kept from this call.
    ScreenPicture picture(0x07, screen.border());
    for (int row = 1; row <= TextScreen::rows; ++row) {
        for (int column = 1; column <= TextScreen::columns; ++column) {
            picture.cell_at(row, column) = screen.cell(row, column);
        }
    }
    return picture;
}

ScreenPicture& ScreenPicture::write(int row, int column, std::string_view utf8_text,
                                    std::uint8_t colour) {
    // Converted before the width is checked, because the check counts cells: an "ä" is two bytes
    // in UTF-8 but one in code page 437.
    const std::string bytes = cp437_text(utf8_text);
    // Checked before the first cell is written, so a text that is too long leaves the picture as
    // it was. Three characters may start at `columns - 2` at the latest: `columns - 2 - 1 + 3` is
    // just `columns`. A wrong row is noticed only in `cell_at`, so an empty text does not reveal
    // it.
    if (column < 1 || column - 1 + static_cast<int>(bytes.size()) > TextScreen::columns) {
        throw std::out_of_range("the text does not fit on the row");
    }
    for (const char byte : bytes) {
        cell_at(row, column++) = Cell{static_cast<std::uint8_t>(byte), colour};
    }
    return *this;
}

ScreenPicture& ScreenPicture::scroll(int count, std::uint8_t blank_colour) {
    for (int step = 0; step < count; ++step) {
        // Goes from the top down, so each row is copied from the one below before that one is
        // overwritten. The bottom row has none below it and is blanked afterwards. A count of zero
        // or less changes nothing, and one of `rows` or more leaves the whole screen blank.
        for (int row = 1; row < TextScreen::rows; ++row) {
            for (int column = 1; column <= TextScreen::columns; ++column) {
                cell_at(row, column) = cell(row + 1, column);
            }
        }
        for (int column = 1; column <= TextScreen::columns; ++column) {
            cell_at(TextScreen::rows, column) = Cell{0x20, blank_colour};
        }
    }
    return *this;
}

std::size_t ScreenPicture::index(int row, int column) {
    if (row < 1 || row > TextScreen::rows || column < 1 || column > TextScreen::columns) {
        throw std::out_of_range("no such cell");
    }
    // Row 2, column 1 gives `columns`, the cell right after the last one of row 1.
    return static_cast<std::size_t>((row - 1) * TextScreen::columns + (column - 1));
}

const Cell& ScreenPicture::cell(int row, int column) const {
    return cells_[index(row, column)];
}

Cell& ScreenPicture::cell_at(int row, int column) {
    return cells_[index(row, column)];
}

std::string ScreenPicture::row_text(int row) const {
    return utf8_text(screen_rows::text(*this, row));
}

std::string ScreenPicture::row_colours(int row) const {
    return screen_rows::colours(*this, row);
}

::testing::AssertionResult screen_shows(const TextScreen& actual, const ScreenPicture& expected) {
    const ScreenPicture shown = ScreenPicture::of(actual);
    if (shown == expected) {
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "the screen differs from the expected one\n";
    if (shown.border() != expected.border()) {
        failure << "border: expected " << hex_byte(expected.border()) << ", shown "
                << hex_byte(shown.border()) << "\n";
    }
    for (int row = 1; row <= TextScreen::rows; ++row) {
        const bool text_differs = shown.row_text(row) != expected.row_text(row);
        const bool colours_differ = shown.row_colours(row) != expected.row_colours(row);
        // The text is printed even if only the colours differ, so that the reader can tell which
        // part of the screen the colour runs belong to.
        if (text_differs || colours_differ) {
            failure << "row " << row << ":\n"
                    << "  expected |" << expected.row_text(row) << "|\n"
                    << "  shown    |" << shown.row_text(row) << "|\n";
        }
        if (colours_differ) {
            failure << "  expected colours " << expected.row_colours(row) << "\n"
                    << "  shown colours    " << shown.row_colours(row) << "\n";
        }
    }
    return failure;
}

}  // namespace joydemo::testing
