/*
 * Checks the exact bytes FrameEncoder produces for a TextScreen: changed cells, colours, glyph
 * encodings, borders, terminal sizes and the cap on a frame. Many tests bring an encoder up to
 * date with a screen, change the screen and compare what the next update sends. Encoder and screen
 * both carry state from one update to the next, so the steps within a test depend on their order.
 * One test runs the encoder beside a reference that compares whole frames and expects equal output
 * at several sizes.
 */
#include "joydemo/terminal/frame_encoder.h"

#include <gtest/gtest.h>

#include <string>

#include "joydemo/terminal/frame_encoder_reference.h"

namespace joydemo {
namespace {

using reference::compose_frame;

// What `encoder` sends to bring a terminal of `width` x `height` to `screen`, which then
// counts as shown, as after the display's present.
std::string sent_for(FrameEncoder& encoder, TextScreen& screen, int width = 80, int height = 25) {
    std::string sent;
    encoder.update(screen, width, height, sent);
    // Has to come after the update, which finds the cells to send through the screen's change
    // marks.
    screen.caught_up();
    return sent;
}

// An encoder that has already brought the terminal to `screen`.
FrameEncoder encoder_showing(TextScreen& screen, int width = 80, int height = 25) {
    FrameEncoder encoder(TextEncoding::utf8);
    // The bytes are dropped; the call is made for what the encoder then holds as shown, with its
    // cursor and colours.
    sent_for(encoder, screen, width, height);
    return encoder;
}

TEST(FrameEncoder, TheFirstFrameSendsEveryCellFromTheTopLeft) {
    TextScreen screen;
    screen.reset();
    FrameEncoder encoder(TextEncoding::utf8);
    const std::string bytes = sent_for(encoder, screen);
    // Six bytes of cursor move and ten of colours, with 0 first because a new encoder knows no
    // colours. In the size below, the last 16 is the second row digit in the moves to rows 10 to
    // 25, which makes 2176 bytes in all.
    EXPECT_EQ(bytes.substr(0, 16), "\x1b[1;1H\x1b[0;37;40m");
    // 2000 blanks, and a cursor move at the start of every row but the first.
    EXPECT_EQ(bytes.size(), 16u + 2000u + 24u * std::string("\x1b[2;1H").size() + 16u);
}

TEST(FrameEncoder, AnUnchangedScreenSendsNothing) {
    TextScreen screen;
    FrameEncoder encoder = encoder_showing(screen);
    EXPECT_EQ(sent_for(encoder, screen), "");
}

TEST(FrameEncoder, OneChangedCellIsACursorMoveAndItsGlyph) {
    TextScreen screen;
    FrameEncoder encoder = encoder_showing(screen);
    screen.locate(10, 20);
    screen.print_text("@");
    // The printed cell has the colours of the last cell sent, so no colour sequence stands between
    // the move and the glyph.
    EXPECT_EQ(sent_for(encoder, screen), "\x1b[10;20H@");
}

TEST(FrameEncoder, AFigureMoveCostsTwoCells) {
    TextScreen screen;
    // The figure and the cleared screen share one colour, so the moves below cost no colour
    // sequences.
    screen.set_colour(0x1E);
    screen.clear();
    screen.locate(10, 20);
    screen.print_text("@");
    FrameEncoder encoder = encoder_showing(screen);

    // Right: the erased cell and the new one are neighbours, so one cursor move.
    screen.locate(10, 20);
    screen.print_text(" ");
    screen.locate(10, 21);
    screen.print_text("@");
    EXPECT_EQ(sent_for(encoder, screen), "\x1b[10;20H @");

    // Down: two cursor moves.
    screen.locate(10, 21);
    screen.print_text(" ");
    screen.locate(11, 21);
    screen.print_text("@");
    EXPECT_EQ(sent_for(encoder, screen), "\x1b[10;21H \x1b[11;21H@");
}

TEST(FrameEncoder, OnlyTheColoursThatChangeAreSent) {
    TextScreen screen;
    FrameEncoder encoder = encoder_showing(screen);
    struct Case {
        std::uint8_t colour;
        char glyph;
        const char* expected;
    };
    // Each case follows the previous one, whose colours the terminal then has.
    const Case cases[] = {
        {0x0E, '@', "\x1b[5;5H\x1b[93m@"},        // yellow: bright brown
        {0x1E, '@', "\x1b[5;5H\x1b[44m@"},        // on blue
        {0x9E, '@', "\x1b[5;5H\x1b[5m@"},         // blinking
        {0x01, '@', "\x1b[5;5H\x1b[34;40;25m@"},  // blue on black, steady
        {0x01, '#', "\x1b[5;5H#"},                // same colours, new glyph
    };
    // The low four bits are the foreground, the next three the background and the top one blink.
    // 0x9E is thus 14 on 1, blinking; after 0x1E only blink differs, so 5 goes out alone.
    for (const Case& c : cases) {
        screen.set_colour(c.colour);
        // The same cell each time: the last glyph left the cursor at column 6, so every case
        // begins with a move back.
        screen.locate(5, 5);
        screen.print_text(std::string(1, c.glyph));
        EXPECT_EQ(sent_for(encoder, screen), c.expected) << "colour " << int{c.colour};
    }
}

TEST(FrameEncoder, PcColoursMapToTheTerminalsInPcOrder) {
    const char* expected[16] = {"30", "34", "32", "36", "31", "35", "33", "37",
                                "90", "94", "92", "96", "91", "95", "93", "97"};
    for (int colour = 0; colour < 16; ++colour) {
        TextScreen screen;
        screen.set_colour(static_cast<std::uint8_t>(colour));
        screen.print_text("x");
        // A fresh encoder sends its full colour sequence with the first cell, in the ten bytes
        // after the six of the cursor move.
        FrameEncoder encoder(TextEncoding::utf8);
        const std::string bytes = sent_for(encoder, screen);
        EXPECT_EQ(bytes.substr(6, 10), std::string("\x1b[0;") + expected[colour] + ";40m")
            << "colour " << colour;
    }
}

TEST(FrameEncoder, GlyphsGoOutAsUtf8OrAsLatin1WithoutControlCodes) {
    TextScreen screen;
    screen.print_text("\x84\x01\xDB");
    FrameEncoder utf8(TextEncoding::utf8);
    // The first 16 bytes are the cursor move and the colours. The three glyphs then take 2 + 3 + 3
    // bytes in UTF-8 but one each in Latin-1, where a question mark replaces the two it lacks.
    EXPECT_EQ(sent_for(utf8, screen).substr(16, 8), "ä☺█");
    FrameEncoder latin1(TextEncoding::latin1);
    EXPECT_EQ(sent_for(latin1, screen).substr(16, 3), "\xE4??");
}

TEST(FrameEncoder, ALargerTerminalShowsTheBorderColourAroundTheScreen) {
    TextScreen screen;
    screen.set_border(6);
    const TerminalFrame frame = compose_frame(screen, 90, 30);
    // A frame counts from 0, so the screen ends at column 79 and row 24, and the border begins at
    // column 80 and row 25.
    EXPECT_EQ(frame.at(0, 79).background, 0);
    EXPECT_EQ(frame.at(0, 80).background, 6);
    EXPECT_EQ(frame.at(24, 0).background, 0);
    EXPECT_EQ(frame.at(25, 0).background, 6);
    EXPECT_EQ(frame.at(29, 89).background, 6);

    // A border change repaints the border cells only.
    FrameEncoder encoder = encoder_showing(screen, 90, 30);
    screen.set_border(14);
    const std::string bytes = sent_for(encoder, screen, 90, 30);
    // Border cells have foreground 7, as the last cell sent did, so only the background changes:
    // 14 gives 100 + 3. Column 80 of the frame is 81 to the terminal.
    EXPECT_EQ(bytes.substr(0, 13), "\x1b[1;81H\x1b[103m");
    EXPECT_EQ(bytes.find("\x1b[1;1H"), std::string::npos);
}

TEST(FrameEncoder, ASmallerTerminalShowsWhatFitsAndSaysSo) {
    TextScreen screen;
    screen.print_text("Joystick-Kalibration");
    const TerminalFrame frame = compose_frame(screen, 60, 20);
    EXPECT_EQ(frame.at(0, 0).character, 'J');
    std::string last_row;
    for (int column = 0; column < 60; ++column) {
        last_row += static_cast<char>(frame.at(19, column).character);
    }
    // The message has 59 characters, so a row of 60 holds it whole.
    EXPECT_EQ(last_row.substr(0, too_small_message.size()), too_small_message);
    // Narrower than the message itself: cut at the terminal's edge.
    EXPECT_EQ(compose_frame(screen, 10, 3).at(2, 9).character, too_small_message[9]);
}

TEST(FrameEncoder, AResizeRepaintsEverything) {
    TextScreen screen;
    FrameEncoder encoder = encoder_showing(screen);
    const std::string bytes = sent_for(encoder, screen, 100, 30);
    // Each cell costs at least one byte for its glyph, so fewer than 3000 would mean that cells
    // were left out.
    EXPECT_GE(bytes.size(), 100u * 30u);
    EXPECT_EQ(sent_for(encoder, screen, 100, 30), "");
}

TEST(FrameEncoder, TheCursorIsMovedAgainAfterTheLastColumn) {
    TextScreen screen;
    FrameEncoder encoder = encoder_showing(screen);
    screen.locate(3, 80);
    screen.print_text("ab");  // does not fit: goes to row 4
    screen.locate(3, 80);
    screen.print_text("c");
    screen.print_text("d");
    // The "d" replaces the "a" in row 4, whose "b" stays. Row 4 needs its own move because the
    // cursor counts as unknown once column 80 is written.
    EXPECT_EQ(sent_for(encoder, screen), "\x1b[3;80Hc\x1b[4;1Hdb");
}

}  // namespace
}  // namespace joydemo

namespace joydemo {
namespace {

// The display's way: only the cells the screen marks as changed are looked at. Whatever
// the program does to the screen, that must send exactly what comparing whole frames
// sends.
TEST(FrameEncoder, LookingAtTheChangedCellsOnlySendsWhatWholeFramesWould) {
    struct Size {
        int width;
        int height;
    };
    // An exact fit, a border on two sides, too small both ways, one row short so that the message
    // covers row 24, and far beyond the frame's cap.
    const Size sizes[] = {{80, 25}, {90, 30}, {60, 20}, {80, 24}, {30000, 30000}};
    for (const Size size : sizes) {
        TextScreen screen;
        screen.reset();
        reference::WholeFrameEncoder whole_frames(TextEncoding::utf8);
        FrameEncoder changed_cells(TextEncoding::utf8);
        // Both encoders remember what they sent, so each step is measured against the one before
        // it and none can be run alone.
        const auto compare = [&](const char* step) {
            std::string sent;
            changed_cells.update(screen, size.width, size.height, sent);
            screen.caught_up();
            // Composing reads the cells and the border but not the change marks, so it still gives
            // the full frame after caught_up.
            EXPECT_EQ(sent, whole_frames.update(compose_frame(screen, size.width, size.height)))
                << step << " at " << size.width << "x" << size.height;
        };
        compare("first frame");
        compare("nothing changed");
        screen.set_colour(0x1F);
        screen.set_border(6);
        screen.clear();
        screen.print_text("Joystickschalter: Figur bewegen.");
        compare("help screen");
        screen.set_colour(0x1E);
        screen.locate(10, 20);
        screen.print_text(" ");
        screen.locate(9, 20);
        screen.print_text("@");
        compare("a move up");
        // The cell already shows this character in these colours, so writing it again must not
        // send anything.
        screen.locate(9, 20);
        screen.print_text("@");
        compare("the same cell written again");
        // In a terminal of 24 rows, row 25 lies outside the frame and row 24 holds the message, so
        // neither text may reach the terminal.
        screen.locate(25, 79);
        screen.print_text("xy");
        screen.locate(24, 1);
        screen.print_text("z");
        compare("the last row and the one above");
        // The "z" leaves the cursor in row 24: the first line end brings it to row 25, and the
        // second scrolls.
        screen.print_line_end();
        screen.print_line_end();
        compare("a scroll");
        screen.set_border(14);
        compare("a new border");
        screen.locate(1, 1);
        screen.print_text("a");
        screen.locate(1, 1);
        screen.print_text(" ");
        compare("a cell changed and changed back");
        // Two neighbours that differ in blink, which has to be switched on for the first and off
        // again for the second.
        screen.set_colour(0x9E);
        screen.locate(12, 40);
        screen.print_text("*");
        screen.set_colour(0x1E);
        screen.print_text("@");
        compare("a blinking cell and a steady one");
    }
}

TEST(FrameEncoder, AFrameNeverOutgrowsItsCapWhateverTheTerminalReports) {
    TextScreen screen;
    const TerminalFrame frame = compose_frame(screen, 30000, 30000);
    EXPECT_EQ(frame.width(), largest_frame_width);
    EXPECT_EQ(frame.height(), largest_frame_height);
    FrameEncoder encoder(TextEncoding::utf8);
    std::string sent;
    encoder.update(screen, 30000, 30000, sent);
    // The cap leaves 512 x 200 = 102400 cells, so the limit is 409600 bytes; the reported size
    // would be 900 million cells.
    EXPECT_LT(sent.size(), 4u * largest_frame_width * largest_frame_height);
    // Counted from 1 as the terminal does, row 201 and column 513 are the first beyond the cap.
    EXPECT_EQ(sent.find("\x1b[201;"), std::string::npos);
    EXPECT_EQ(sent.find(";513H"), std::string::npos);
}

}  // namespace
}  // namespace joydemo
