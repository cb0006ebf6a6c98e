/*
 * Keeps a grid of coloured character cells with a cursor, and records which cells changed since
 * the display last caught up. Printing goes through put, which marks single cells, while clearing
 * and scrolling mark the whole screen; caught_up then forgets all marks. Rows and columns count
 * from 1. After the bottom right cell is filled, the scroll is held back until more output needs
 * it.
 */
#include "joydemo/facilities/text_screen.h"

#include <algorithm>
#include <cstddef>

namespace joydemo {

inline void TextScreen::put(int row, int column, Cell cell) {
    const auto index = static_cast<std::size_t>((row - 1) * columns + (column - 1));
    // Writing what is already there leaves no mark, so the cell does not count as changed.
    if (cells_[index] == cell) {
        return;
    }
    cells_[index] = cell;
    const std::size_t word = index / change_word_bits;
    changed_[word] |= std::uint64_t{1} << (index % change_word_bits);
    // Equal bounds mean that no word is marked yet.
    if (first_changed_word_ == changed_words_end_) {
        first_changed_word_ = word;
        changed_words_end_ = word + 1;
    } else {
        first_changed_word_ = std::min(first_changed_word_, word);
        changed_words_end_ = std::max(changed_words_end_, word + 1);
    }
    any_cell_changed_ = true;
}

void TextScreen::mark_every_cell() {
    every_cell_changed_ = true;
    any_cell_changed_ = true;
}

void TextScreen::caught_up() {
    // Clears only the marked range, so it must run before the bounds are reset.
    std::fill(changed_.begin() + static_cast<std::ptrdiff_t>(first_changed_word_),
              changed_.begin() + static_cast<std::ptrdiff_t>(changed_words_end_), 0);
    first_changed_word_ = 0;
    changed_words_end_ = 0;
    any_cell_changed_ = false;
    every_cell_changed_ = false;
    border_changed_ = false;
}

void TextScreen::print_text(std::string_view text) {
    // One byte that lands before the last column, as every cell of a figure's move does:
    // no line to start and no wrap to hold.
    if (text.size() == 1 && !wrap_held_ && column_ < columns) {
        put(row_, column_, Cell{static_cast<std::uint8_t>(text[0]), colour_});
        ++column_;
        return;
    }
    print_any_text(text);
}

void TextScreen::print_any_text(std::string_view text) {
    if (text.empty()) {
        return;
    }
    if (wrap_held_) {
        scroll();
        wrap_held_ = false;
        column_ = 1;
    }
    // The cap marks a text longer than a row, which starts where the cursor is. A shorter one
    // moves down whole if it does not fit: with 80 columns, five bytes fit from column 76 but not
    // from 77.
    const auto length = static_cast<int>(std::min<std::size_t>(text.size(), columns + 1));
    if (length <= columns && column_ + length - 1 > columns) {
        new_line();
    }
    for (std::size_t index = 0; index < text.size(); ++index) {
        put(row_, column_, Cell{static_cast<std::uint8_t>(text[index]), colour_});
        if (column_ < columns) {
            ++column_;
        } else if (row_ < rows) {
            ++row_;
            column_ = 1;
        } else if (index + 1 < text.size()) {
            scroll();
            column_ = 1;
        } else {
            // The PC leaves the cursor in the last cell and only scrolls once more
            // output actually needs the next line.
            wrap_held_ = true;
        }
    }
}

void TextScreen::print_line_end() {
    if (wrap_held_) {
        // A held wrap means the last row, so new_line scrolls a second time.
        scroll();
        wrap_held_ = false;
    }
    new_line();
}

void TextScreen::locate(int row, int column) {
    row_ = row;
    column_ = column;
    wrap_held_ = false;
}

void TextScreen::clear() {
    cells_.fill(Cell{0x20, colour_});
    mark_every_cell();
    row_ = 1;
    column_ = 1;
    wrap_held_ = false;
}

void TextScreen::reset() {
    // Must precede clear, which fills the cells with the current colour.
    colour_ = start_colour;
    set_border(0);
    clear();
}

void TextScreen::scroll() {
    // Copying forward is right for this overlap, as the target lies before the source.
    std::copy(cells_.begin() + columns, cells_.end(), cells_.begin());
    std::fill(cells_.end() - columns, cells_.end(), Cell{0x20, colour_});
    mark_every_cell();
}

void TextScreen::new_line() {
    column_ = 1;
    if (row_ < rows) {
        ++row_;
    } else {
        scroll();
    }
}

}  // namespace joydemo
