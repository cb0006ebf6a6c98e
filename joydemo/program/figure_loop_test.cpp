// joydemo's figure loop after a calibration, one scripted joystick state per pass: the
// help screen, the moves, the colour and character changes, the scroll that a character
// change on the last row causes, and the end with both buttons.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "joydemo/testing/fake_machine.h"
#include "joydemo/testing/joystick_scripts.h"
#include "joydemo/testing/screen_picture.h"

namespace joydemo::testing {
namespace {

constexpr std::uint8_t help_colour = 0x1F;    // bright white on blue
constexpr std::uint8_t figure_colour = 0x1E;  // yellow on blue
constexpr std::uint8_t brown_border = 6;

// With the usual calibration at (20, 20) and (230, 230) the stick moves the figure beyond
// 224 and below 26 on either axis.
const JoystickState at_rest = stick_at(128, 128);
const JoystickState right = stick_at(250, 128);
const JoystickState left = stick_at(5, 128);
const JoystickState down = stick_at(128, 250);
const JoystickState up = stick_at(128, 5);
const JoystickState button_1 = stick_at(128, 128, Buttons::first);
const JoystickState button_2 = stick_at(128, 128, Buttons::second);
const JoystickState both_buttons = stick_at(128, 128, Buttons::both);

struct Passes {
    JoystickState joystick;
    int count = 1;
};

bool shows_help_screen(const TextScreen& screen) {
    return ScreenPicture::of(screen).row_text(1) == "Joystickschalter: Figur bewegen.";
}

struct Calibration {
    StickPoint upper_left{20, 20};
    StickPoint lower_right{230, 230};
    // Where the stick rests between the script's passes.
    JoystickState rest = at_rest;
};

// Calibrates, then holds each state for its number of passes of the figure loop. The first
// pass reads the buttons of the calibration's last poll, so it runs at rest before the
// script's passes; after them, passes at rest until the script ends.
RunResult run_passes(FakeMachine& machine, const std::vector<Passes>& script,
                     const Calibration& calibration = {}) {
    script_calibration(machine.joystick, calibration.upper_left, calibration.lower_right);
    machine.joystick.hold_until(calibration.rest,
                                [&machine] { return shows_help_screen(machine.screen()); });
    // Step boundaries fall half way between two passes' samples.
    machine.joystick.hold(calibration.rest, passes(1) / 2);
    for (const Passes& step : script) {
        machine.joystick.hold(step.joystick, passes(step.count));
    }
    machine.joystick.hold(calibration.rest, passes(2));
    return machine.run();
}

ScreenPicture help_screen() {
    ScreenPicture picture(help_colour, brown_border);
    picture.write(1, 1, "Joystickschalter: Figur bewegen.", help_colour);
    picture.write(2, 1, "Feuerknopf 1:     Farbe ändern.", help_colour);
    picture.write(3, 1, "Feuerknopf 2:     Figur ändern.", help_colour);
    picture.write(4, 1, "Beide zugleich:   Programm beenden.", help_colour);
    return picture;
}

// Blanks the cells from (top, left_column) to (bottom, right_column), as the figure leaves
// them behind.
ScreenPicture& blank(ScreenPicture& picture, int top, int left_column, int bottom, int right_column,
                     std::uint8_t colour = figure_colour) {
    for (int row = top; row <= bottom; ++row) {
        picture.write(row, left_column,
                      std::string(static_cast<std::size_t>(right_column - left_column + 1), ' '),
                      colour);
    }
    return picture;
}

TEST(FigureLoop, HelpScreenShowsTheFigureInTheHelpColourUntilItsRedraw) {
    FakeMachine machine;

    EXPECT_EQ(run_passes(machine, {}), still_running_when_the_script_ended);

    ScreenPicture expected = help_screen();
    expected.write(10, 20, "@", help_colour);
    EXPECT_TRUE(screen_shows(machine.screen(), expected));
    EXPECT_EQ(machine.screen().colour(), figure_colour);
    // The loop's samples come after the screen went out to the display.
    ASSERT_TRUE(machine.display.last_presented().has_value());
    EXPECT_TRUE(screen_shows(machine.display.last_presented().value(), expected));
}

TEST(FigureLoop, MoveErasesInTheFigureColourAndDrawsOneCellFurther) {
    FakeMachine machine;

    EXPECT_EQ(run_passes(machine, {{right, 2}, {down, 1}, {left, 1}, {up, 2}}),
              still_running_when_the_script_ended);

    // Right to column 22, down to row 11, left to column 21, up to row 9.
    ScreenPicture expected = help_screen();
    blank(expected, 10, 20, 10, 22);
    blank(expected, 11, 21, 11, 22);
    expected.write(9, 21, "@", figure_colour);
    EXPECT_TRUE(screen_shows(machine.screen(), expected));
    EXPECT_EQ(machine.state.row, 9);
    EXPECT_EQ(machine.state.column, 21);
}

struct ThresholdCase {
    std::uint8_t x;
    std::uint8_t y;
    int column;
    int row;
};

void PrintTo(const ThresholdCase& threshold, std::ostream* out) {
    *out << "stick " << int{threshold.x} << "," << int{threshold.y} << " to column "
         << threshold.column << ", row " << threshold.row;
}

class Threshold : public ::testing::TestWithParam<ThresholdCase> {};

// Calibrated at 20 and 230, the figure moves beyond 224 and below 26.
TEST_P(Threshold, MovesWithinFiveUnitsOfAnExtremeOrBeyond) {
    const ThresholdCase& threshold = GetParam();
    FakeMachine machine;

    EXPECT_EQ(run_passes(machine, {{stick_at(threshold.x, threshold.y), 1}}),
              still_running_when_the_script_ended);

    EXPECT_EQ(machine.state.column, threshold.column);
    EXPECT_EQ(machine.state.row, threshold.row);
}

INSTANTIATE_TEST_SUITE_P(
    , Threshold,
    ::testing::Values(ThresholdCase{224, 128, 20, 10}, ThresholdCase{225, 128, 21, 10},
                      ThresholdCase{26, 128, 20, 10}, ThresholdCase{25, 128, 19, 10},
                      ThresholdCase{128, 224, 20, 10}, ThresholdCase{128, 225, 20, 11},
                      ThresholdCase{128, 26, 20, 10}, ThresholdCase{128, 25, 20, 9}),
    [](const auto& test) {
        return std::to_string(test.param.x) + "_" + std::to_string(test.param.y);
    });

struct DiagonalCase {
    const char* name;
    JoystickState joystick;
    int moved_column;
    int moved_row;
};

void PrintTo(const DiagonalCase& diagonal, std::ostream* out) {
    *out << diagonal.name;
}

class Diagonal : public ::testing::TestWithParam<DiagonalCase> {};

TEST_P(Diagonal, MovesHorizontallyFirstEachWithItsOwnEraseAndDraw) {
    const DiagonalCase& diagonal = GetParam();
    FakeMachine machine;

    EXPECT_EQ(run_passes(machine, {{diagonal.joystick, 1}}), still_running_when_the_script_ended);

    // The horizontal step leaves its blank in the start row, not in the start column.
    ScreenPicture expected = help_screen();
    blank(expected, 10, 20, 10, 20);
    blank(expected, 10, diagonal.moved_column, 10, diagonal.moved_column);
    expected.write(diagonal.moved_row, diagonal.moved_column, "@", figure_colour);
    EXPECT_TRUE(screen_shows(machine.screen(), expected));
}

INSTANTIATE_TEST_SUITE_P(, Diagonal,
                         ::testing::Values(DiagonalCase{"DownRight", stick_at(250, 250), 21, 11},
                                           DiagonalCase{"UpLeft", stick_at(5, 5), 19, 9}),
                         [](const auto& test) { return std::string(test.param.name); });

struct ColourCase {
    int passes;
    std::uint8_t foreground;
};

void PrintTo(const ColourCase& colour, std::ostream* out) {
    *out << colour.passes << " passes to colour " << int{colour.foreground};
}

class HeldButton1 : public ::testing::TestWithParam<ColourCase> {};

TEST_P(HeldButton1, ChangesTheColourInEveryPass) {
    const ColourCase& colour = GetParam();
    FakeMachine machine;

    EXPECT_EQ(run_passes(machine, {{button_1, colour.passes}}),
              still_running_when_the_script_ended);

    ScreenPicture expected = help_screen();
    expected.write(10, 20, "@", static_cast<std::uint8_t>(0x10 | colour.foreground));
    EXPECT_TRUE(screen_shows(machine.screen(), expected));
    EXPECT_EQ(machine.state.colour, colour.foreground);
}

INSTANTIATE_TEST_SUITE_P(, HeldButton1,
                         ::testing::Values(ColourCase{1, 15}, ColourCase{2, 0}, ColourCase{3, 1},
                                           ColourCase{16, 14}, ColourCase{17, 15}),
                         [](const auto& test) {
                             return std::to_string(test.param.passes) + "Passes";
                         });

struct FigureCase {
    int passes;
    const char* figure;
    int code;
};

void PrintTo(const FigureCase& figure, std::ostream* out) {
    *out << figure.passes << " passes to character " << figure.code;
}

class HeldButton2 : public ::testing::TestWithParam<FigureCase> {};

TEST_P(HeldButton2, ChangesTheCharacterEveryPassThenEndsTheLine) {
    const FigureCase& figure = GetParam();
    FakeMachine machine;

    EXPECT_EQ(run_passes(machine, {{button_2, figure.passes}}),
              still_running_when_the_script_ended);

    ScreenPicture expected = help_screen();
    expected.write(10, 20, figure.figure, figure_colour);
    EXPECT_TRUE(screen_shows(machine.screen(), expected));
    EXPECT_EQ(machine.state.figure, figure.code);
    EXPECT_EQ(machine.screen().row(), 11);
    EXPECT_EQ(machine.screen().column(), 1);
}

INSTANTIATE_TEST_SUITE_P(, HeldButton2,
                         ::testing::Values(FigureCase{1, "A", 65}, FigureCase{64, "Ç", 128},
                                           FigureCase{65, "!", 33}, FigureCase{66, "\"", 34}),
                         [](const auto& test) {
                             return std::to_string(test.param.passes) + "Passes";
                         });

TEST(FigureLoop, BothButtonsChangeBothOnceMoreThenResetTheScreenAndEnd) {
    FakeMachine machine;

    EXPECT_EQ(run_passes(machine, {{right, 1}, {both_buttons, 1}}), ended_with_status_0);

    EXPECT_EQ(machine.state.colour, 15);
    EXPECT_EQ(machine.state.figure, 65);
    EXPECT_TRUE(screen_shows(machine.screen(), ScreenPicture(0x07, 0)));
    EXPECT_EQ(machine.screen().colour(), 0x07);
    EXPECT_EQ(machine.display.restores(), 1);
}

TEST(FigureLoop, BreakWhileTheFigureStandsStillEndsAtTheNextMove) {
    FakeMachine machine;
    // The calibration takes about 30 ticks; the break comes while the stick rests.
    machine.keyboard.press_break(ticks(60));

    EXPECT_EQ(run_passes(machine, {{at_rest, 60}, {right, 1}}), ended_with_status_0);

    ScreenPicture expected = help_screen();
    expected.write(10, 20, "@", help_colour);
    EXPECT_TRUE(screen_shows(machine.screen(), expected)) << "the move was drawn after all";
    EXPECT_GT(machine.clock.current(), ticks(60) + passes(10)) << "ended at the break itself";
    EXPECT_EQ(machine.display.restores(), 1);
}

struct OverlapCase {
    const char* name;
    Calibration calibration;
    int passes;
    int column;
    int row;
};

void PrintTo(const OverlapCase& overlap, std::ostream* out) {
    *out << overlap.name;
}

class SmallSpan : public ::testing::TestWithParam<OverlapCase> {};

// With a span of 10 or less every reading lies beyond one of the two thresholds, so the
// figure moves in every pass. The runs differ by one pass so that a figure stepping back
// at the bound cannot hide in either of them.
TEST_P(SmallSpan, MovesRightOrDownInTheOverlapToTheBound) {
    const OverlapCase& overlap = GetParam();
    FakeMachine machine;

    EXPECT_EQ(
        run_passes(machine, {{overlap.calibration.rest, overlap.passes}}, overlap.calibration),
        still_running_when_the_script_ended);

    ScreenPicture expected = help_screen();
    blank(expected, 10, 20, overlap.row, overlap.column);
    expected.write(overlap.row, overlap.column, "@", figure_colour);
    EXPECT_TRUE(screen_shows(machine.screen(), expected));
}

// A span of 8: the right (down) threshold is 102, the left (up) one 106; 104 is in both.
const Calibration x_span_8{{100, 20}, {108, 230}, stick_at(104, 128)};
const Calibration y_span_8{{20, 100}, {230, 108}, stick_at(128, 104)};

INSTANTIATE_TEST_SUITE_P(, SmallSpan,
                         ::testing::Values(OverlapCase{"OnX", x_span_8, 70, 80, 10},
                                           OverlapCase{"OnXOneMorePass", x_span_8, 71, 80, 10},
                                           OverlapCase{"OnY", y_span_8, 20, 20, 25},
                                           OverlapCase{"OnYOneMorePass", y_span_8, 21, 20, 25}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(FigureLoop, FigureTravelsOverTheHelpTextAndBlanksIt) {
    FakeMachine machine;

    EXPECT_EQ(run_passes(machine, {{up, 12}, {right, 3}}), still_running_when_the_script_ended);

    ScreenPicture expected = help_screen();
    blank(expected, 1, 20, 10, 20);
    blank(expected, 1, 21, 1, 22);
    expected.write(1, 23, "@", figure_colour);
    EXPECT_TRUE(screen_shows(machine.screen(), expected));
}

TEST(FigureLoop, MovesAndColourChangesNeverScrollEvenInTheBottomRightCell) {
    FakeMachine machine;

    EXPECT_EQ(
        run_passes(machine, {{right, 60}, {down, 15}, {stick_at(250, 250), 3}, {button_1, 1}}),
        still_running_when_the_script_ended);

    ScreenPicture expected = help_screen();
    blank(expected, 10, 20, 10, 79);
    blank(expected, 10, 80, 24, 80);
    expected.write(25, 80, "@", 0x1F);
    EXPECT_TRUE(screen_shows(machine.screen(), expected));
}

struct ScrollCase {
    const char* name;
    std::vector<Passes> way_there;
    int row;
    int column;
    int rows_scrolled;
};

void PrintTo(const ScrollCase& scroll, std::ostream* out) {
    *out << scroll.name;
}

class CharacterChange : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(CharacterChange, ScrollsOnRow25LeavingACopy) {
    const ScrollCase& scroll = GetParam();
    FakeMachine machine;
    std::vector<Passes> script = scroll.way_there;
    script.push_back({button_2, 1});
    script.push_back({left, 1});

    EXPECT_EQ(run_passes(machine, script), still_running_when_the_script_ended);

    // The way there: along row 10 to the figure's column, then down that column.
    ScreenPicture expected = help_screen();
    blank(expected, 10, 20, 10, scroll.column);
    blank(expected, 10, scroll.column, scroll.row, scroll.column);
    expected.write(scroll.row, scroll.column, "A", figure_colour);
    expected.scroll(scroll.rows_scrolled, figure_colour);
    // `row` and `column` did not move with the screen: the next move erases below the
    // visible figure.
    blank(expected, scroll.row, scroll.column, scroll.row, scroll.column);
    expected.write(scroll.row, scroll.column - 1, "A", figure_colour);
    EXPECT_TRUE(screen_shows(machine.screen(), expected));
    EXPECT_EQ(machine.state.row, scroll.row);
    EXPECT_EQ(machine.state.column, scroll.column - 1);
}

INSTANTIATE_TEST_SUITE_P(
    , CharacterChange,
    ::testing::Values(ScrollCase{"Row25ScrollsOnce", {{down, 15}}, 25, 20, 1},
                      ScrollCase{"Row24Column80ScrollsOnce", {{right, 60}, {down, 14}}, 24, 80, 1},
                      ScrollCase{"Row25Column80ScrollsTwice", {{right, 60}, {down, 15}}, 25, 80, 2},
                      ScrollCase{"Row24DoesNotScroll", {{down, 14}}, 24, 20, 0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(FigureLoop, InColourOneOnBlueTheFigureIsUnseenButMovesAndErases) {
    FakeMachine machine;

    EXPECT_EQ(run_passes(machine, {{button_1, 3}, {right, 2}}),
              still_running_when_the_script_ended);

    ScreenPicture expected = help_screen();
    blank(expected, 10, 20, 10, 21, 0x11);
    expected.write(10, 22, "@", 0x11);
    EXPECT_TRUE(screen_shows(machine.screen(), expected));
}

}  // namespace
}  // namespace joydemo::testing
