/*
 * Drives a TextScreen through its public calls and compares the resulting rows, colours, position
 * and held wrap. Many cases start from a screen with a different letter on each row, so the letter
 * found in row 1 tells how often the screen scrolled: A for not at all, B for once, C for twice.
 * The cases centre on the last cell, where the wrap is held until later output needs the next
 * line.
 */
#include "joydemo/facilities/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "joydemo/testing/screen_rows.h"

namespace joydemo {
namespace {

using screen_rows::padded;
using screen_rows::texts;

// A screen whose row r starts with the letter 'A' + r - 1, so that scrolling shows.
TextScreen lettered_screen() {
    // Each letter goes into column 1 and locate sets the next row, so nothing scrolls while the
    // screen is filled with A to Y.
    TextScreen screen;
    for (int row = 1; row <= TextScreen::rows; ++row) {
        screen.locate(row, 1);
        screen.print_text(std::string(1, static_cast<char>('A' + row - 1)));
    }
    return screen;
}

TEST(TextScreen, LinesOfTextFillRowsFromTheTopInTheCurrentColour) {
    TextScreen screen;
    screen.clear();
    screen.set_colour(0x0F);
    screen.print_text("Joystick-Kalibration");
    screen.print_line_end();
    screen.print_line_end();
    screen.set_colour(0x07);
    screen.print_text("bet\x84tige");
    screen.print_line_end();

    EXPECT_EQ(texts(screen), padded({"Joystick-Kalibration", "", "bet\x84tige"}));
    // The text is 20 bytes long; the other 60 cells keep the colour that clear gave them, because
    // set_colour affects only later writes.
    EXPECT_EQ(screen_rows::colours(screen, 1), "0Fx20 07x60");
    EXPECT_EQ(screen_rows::colours(screen, 3), "07x80");
    EXPECT_EQ(screen.row(), 4);
    EXPECT_EQ(screen.column(), 1);
}

TEST(TextScreen, NoByteActsAsAControlCode) {
    TextScreen screen;
    // The explicit length is needed because the text contains a zero byte, at which a plain C
    // string would end.
    screen.print_text(std::string("a\r\n\a\t\x1b\0b", 8));
    EXPECT_EQ(screen_rows::text(screen, 1), std::string("a\r\n\a\t\x1b\0b", 8));
    EXPECT_EQ(screen.column(), 9);
}

TEST(TextScreen, ATextThatDoesNotFitStartsOnTheNextLine) {
    struct Case {
        int start_column;
        std::size_t length;
        int expected_row;  // of the text's first byte
        int expected_column;
    };
    // A text fits when start column + length - 1 is at most 80: 75 + 6 - 1 = 80 stays, 75 + 7 - 1
    // = 81 moves. The 81-byte text is exempt, as no row could hold it whole.
    const Case cases[] = {
        {75, 6, 1, 75},   // fits exactly up to column 80
        {75, 7, 2, 1},    // one byte too many
        {1, 80, 1, 1},    // a whole row
        {2, 80, 2, 1},    // a whole row, from column 2
        {75, 81, 1, 75},  // longer than a row: written where it is, wrapping
    };
    for (const Case& c : cases) {
        TextScreen screen;
        screen.locate(1, c.start_column);
        screen.print_text(std::string(c.length, 'x'));
        EXPECT_EQ(screen.cell(c.expected_row, c.expected_column).character, 'x')
            << "from column " << c.start_column << ", " << c.length << " bytes";
        // A blank cell to the left shows that the text did not begin earlier in the row; column 1
        // has no such cell.
        const bool before_is_blank =
            c.expected_column == 1 ||
            screen.cell(c.expected_row, c.expected_column - 1).character == ' ';
        EXPECT_TRUE(before_is_blank) << "from column " << c.start_column;
    }
}

// Row 24 still has a row below it, so the position moves on at once and no wrap is held.
TEST(TextScreen, AByteInColumn80MovesToTheNextRow) {
    TextScreen screen;
    screen.locate(24, 80);
    screen.print_text("x");
    EXPECT_EQ(screen.row(), 25);
    EXPECT_EQ(screen.column(), 1);
    EXPECT_FALSE(screen.wrap_held());
}

TEST(TextScreen, AByteInTheLastCellHoldsTheWrapWithoutScrolling) {
    TextScreen screen = lettered_screen();
    screen.locate(25, 80);
    screen.print_text("x");
    EXPECT_TRUE(screen.wrap_held());
    EXPECT_EQ(screen_rows::text(screen, 1), "A");
    EXPECT_EQ(screen.cell(25, 80).character, 'x');
}

TEST(TextScreen, LocateDropsAHeldWrapWithoutScrolling) {
    TextScreen screen = lettered_screen();
    screen.locate(25, 80);
    screen.print_text("x");
    // Were the wrap still held, the next print would first scroll and go back to column 1, so the
    // @ would miss column 20 and row 1 would show B.
    screen.locate(10, 20);
    screen.print_text("@");
    EXPECT_FALSE(screen.wrap_held());
    EXPECT_EQ(screen_rows::text(screen, 1), "A");
    EXPECT_EQ(screen.cell(10, 20).character, '@');
}

TEST(TextScreen, ALineEndAfterAHeldWrapScrollsTwice) {
    TextScreen screen = lettered_screen();
    screen.set_colour(0x1E);
    screen.locate(25, 80);
    screen.print_text("x");
    screen.print_line_end();

    // The first scroll settles the held wrap and the second is the line end itself. A and B leave
    // the screen, C to Y fill rows 1 to 23, and two blank rows follow.
    std::vector<std::string> expected;
    for (char letter = 'C'; letter <= 'Y'; ++letter) {
        expected.emplace_back(1, letter);
    }
    // The old row 25 held Y in column 1 and the x in column 80, with 78 blanks between them.
    expected.back() = "Y" + std::string(78, ' ') + "x";
    expected.emplace_back();
    expected.emplace_back();
    EXPECT_EQ(texts(screen), expected);
    EXPECT_EQ(screen_rows::colours(screen, 25), "1Ex80");
    EXPECT_EQ(screen.row(), 25);
    EXPECT_EQ(screen.column(), 1);
}

TEST(TextScreen, TextAfterAHeldWrapScrollsOnceAndGoesOnInRow25) {
    TextScreen screen = lettered_screen();
    screen.locate(25, 80);
    screen.print_text("x");
    // The y finds the wrap held, so the screen scrolls before it is written; the z then follows in
    // column 2 with no further scroll.
    screen.print_text("yz");
    EXPECT_EQ(screen_rows::text(screen, 1), "B");
    EXPECT_EQ(screen_rows::text(screen, 24), "Y" + std::string(78, ' ') + "x");
    EXPECT_EQ(screen_rows::text(screen, 25), "yz");
    EXPECT_FALSE(screen.wrap_held());
}

TEST(TextScreen, ALongTextScrollsInsideRow25AndHoldsTheWrapAtItsEnd) {
    TextScreen screen = lettered_screen();
    screen.locate(25, 1);
    // The 80th p fills the last cell with more bytes to come, so the screen scrolls in the middle
    // of the text. The last q fills that cell again, but nothing follows it, so the wrap is held.
    screen.print_text(std::string(80, 'p') + std::string(80, 'q'));
    EXPECT_EQ(screen_rows::text(screen, 1), "B");
    EXPECT_EQ(screen_rows::text(screen, 24), std::string(80, 'p'));
    EXPECT_EQ(screen_rows::text(screen, 25), std::string(80, 'q'));
    EXPECT_TRUE(screen.wrap_held());
}

TEST(TextScreen, ALineEndOnRow25ScrollsOnceWithBlanksInTheCurrentColour) {
    TextScreen screen = lettered_screen();
    screen.set_colour(0x4F);
    screen.locate(25, 5);
    screen.print_line_end();
    EXPECT_EQ(screen_rows::text(screen, 1), "B");
    EXPECT_EQ(screen_rows::text(screen, 24), "Y");
    EXPECT_EQ(screen_rows::text(screen, 25), "");
    // Scrolling moves cells together with their colours, so the old row 25 keeps 07 in row 24 and
    // only the new blank row takes 4F.
    EXPECT_EQ(screen_rows::colours(screen, 24), "07x80");
    EXPECT_EQ(screen_rows::colours(screen, 25), "4Fx80");
}

TEST(TextScreen, ClearBlanksInTheCurrentColourGoesHomeAndDropsTheWrap) {
    TextScreen screen = lettered_screen();
    screen.locate(25, 80);
    screen.print_text("x");
    screen.set_colour(0x1F);
    screen.clear();
    EXPECT_EQ(texts(screen), padded({}));
    EXPECT_EQ(screen_rows::all_colours(screen), padded({}, "1Fx80"));
    EXPECT_EQ(screen.row(), 1);
    EXPECT_EQ(screen.column(), 1);
    EXPECT_FALSE(screen.wrap_held());
}

TEST(TextScreen, AnEmptyTextLeavesAHeldWrapAlone) {
    TextScreen screen = lettered_screen();
    screen.locate(25, 80);
    screen.print_text("x");
    // An empty text returns before the held wrap is looked at; otherwise this call would scroll
    // and row 1 would show B.
    screen.print_text("");
    EXPECT_TRUE(screen.wrap_held());
    EXPECT_EQ(screen_rows::text(screen, 1), "A");
}

}  // namespace
}  // namespace joydemo
