// joydemo from its start: the joystick detection, the no-joystick message and the
// calibration dialogue with its error path, against a scripted joystick.
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "joydemo/testing/cp437_text.h"
#include "joydemo/testing/fake_machine.h"
#include "joydemo/testing/joystick_scripts.h"
#include "joydemo/testing/screen_picture.h"

namespace joydemo::testing {
namespace {

// Attribute bytes with the foreground in the low four bits and black, 0, in the high four. Both
// the cleared background and the written text carry one, so a picture fixes colours as well as
// characters.
constexpr std::uint8_t white_on_black = 0x0F;
constexpr std::uint8_t grey_on_black = 0x07;

constexpr const char* upper_left_prompt =
    "Bewege den Joystick in die obere linke Schalterstellung und betätige";
constexpr const char* lower_right_prompt =
    "Bewege den Joystick in die untere rechte Schalterstellung und betätige";
// Second line of both prompts: row 7 under the upper left one and row 12 under the lower right
// one.
constexpr const char* prompt_end = "einen der beiden Buttons.";
constexpr const char* confirmation = "Kalibrierung beendet. Button betätigen, um fortzusetzen.";

// The calibration screen of the first attempt, up to the upper left prompt: cleared in
// the title's colour, the prompts in grey.
ScreenPicture first_attempt_screen() {
    // The clearing colour is what tells this screen from a retry even where no text stands: white
    // here, grey after an error.
    ScreenPicture picture(white_on_black, 0);
    picture.write(1, 1, "Joystick-Kalibration", white_on_black);
    picture.write(6, 1, upper_left_prompt, grey_on_black);
    picture.write(7, 1, prompt_end, grey_on_black);
    return picture;
}

// After a failed check: cleared in grey, the error lines in place of the title.
ScreenPicture error_screen() {
    ScreenPicture picture(grey_on_black, 0);
    // The trailing space belongs to the text. It puts a white blank on a screen that was cleared
    // in grey.
    picture.write(1, 1, "Fehler! ", white_on_black);
    picture.write(3, 1, "Bitte noch einmal kalibrieren.", grey_on_black);
    picture.write(6, 1, upper_left_prompt, grey_on_black);
    picture.write(7, 1, prompt_end, grey_on_black);
    return picture;
}

// Takes its picture by value and adds to the copy, so the same step can follow either the first
// screen or the error screen.
ScreenPicture with_lower_right_prompt(ScreenPicture picture) {
    picture.write(11, 1, lower_right_prompt, grey_on_black);
    picture.write(12, 1, prompt_end, grey_on_black);
    return picture;
}

// Pass the bare first or error screen; the lower right prompt is added here, because it is still
// showing when the confirmation appears.
ScreenPicture with_confirmation(ScreenPicture picture) {
    picture = with_lower_right_prompt(picture);
    picture.write(17, 1, confirmation, grey_on_black);
    return picture;
}

// Row 1 is enough to tell the screens apart: while calibrating it holds the title or "Fehler! ".
// It also serves as the stop condition of a scripted hold.
bool shows_help_screen(const TextScreen& screen) {
    return ScreenPicture::of(screen).row_text(1) == "Joystickschalter: Figur bewegen.";
}

// -- Detection --------------------------------------------------------------------------

TEST(Detection, WithoutJoystickTheMessageIsStreamedAndOneKeyEnds) {
    FakeMachine machine;
    // The stick script has to last beyond the key press, otherwise the run would end with the
    // script and not with status 0.
    machine.joystick.hold(stick_at(0, 0), ticks(100));
    machine.keyboard.type('x', std::chrono::seconds{1});
    machine.keyboard.type('y', std::chrono::seconds{1});

    EXPECT_EQ(machine.run(), ended_with_status_0);

    EXPECT_EQ(machine.display.stream(), cp437_text("Kein Joystick am Computer angeschlossen!\n"
                                                   "Beliebige Taste drücken...\n"));
    // No screen mode and no presented picture: the message goes out through the stream alone.
    EXPECT_EQ(machine.display.screen_modes_entered(), 0);
    EXPECT_EQ(machine.display.presents(), 0);
    EXPECT_GE(machine.clock.current(), std::chrono::seconds{1}) << "did not wait for the key";
    // Two keys were typed. One taken and one waiting shows that the program reads a single key and
    // leaves the rest.
    EXPECT_EQ(machine.keyboard.keys_taken(), 1u);
    EXPECT_EQ(machine.keyboard.keys_waiting(), 1u);
    EXPECT_EQ(machine.state.joystick_present, 0);
}

struct DetectionCase {
    const char* name;
    JoystickState first_sample;
    JoystickState second_sample;
    bool present;
};

// GoogleTest finds PrintTo through the namespace of the parameter's type, so it has to stay beside
// the struct. Without it a failure would print the raw bytes of the case.
void PrintTo(const DetectionCase& detection, std::ostream* out) {
    *out << detection.name;
}

class DetectionDecides : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(DetectionDecides, AtSampleTwoWhenBothAxesZero) {
    const DetectionCase& detection = GetParam();
    FakeMachine machine;
    // Half a pass is enough for the first reading but is over by the second, so the two readings
    // see different states.
    machine.joystick.hold(detection.first_sample, passes(1) / 2);
    machine.joystick.hold(detection.second_sample, ticks(10));

    // No key is typed here, so without a joystick the program is still waiting at its message when
    // the script ends. That is why one status fits all five cases.
    EXPECT_EQ(machine.run(), still_running_when_the_script_ended);

    EXPECT_EQ(machine.state.joystick_present, detection.present ? 1 : 0);
    EXPECT_EQ(machine.display.screen_modes_entered(), detection.present ? 1 : 0);
    if (detection.present) {
        EXPECT_TRUE(screen_shows(machine.screen(), first_attempt_screen()));
        EXPECT_EQ(machine.display.stream(), "");
    } else {
        // Only asks that something was written; the exact message is compared in the test above.
        EXPECT_NE(machine.display.stream(), "");
    }
}

// The empty first argument leaves the test names without a prefix. The case names become part of
// them, so they must be unique and consist of letters, digits or underscores. Absent means x and y
// both zero in the second sample: (0, 128) is present, and (0, 0) followed by (128, 128) is
// present too.
INSTANTIATE_TEST_SUITE_P(
    , DetectionDecides,
    ::testing::Values(
        DetectionCase{"BothAxesZero", stick_at(0, 0), stick_at(0, 0), false},
        DetectionCase{"OnlyXZero", stick_at(0, 128), stick_at(0, 128), true},
        DetectionCase{"OnlyYZero", stick_at(128, 0), stick_at(128, 0), true},
        DetectionCase{"FirstSampleZeroNotUsed", stick_at(0, 0), stick_at(128, 128), true},
        DetectionCase{"SecondSampleZeroDecides", stick_at(128, 128), stick_at(0, 0), false}),
    [](const auto& test) { return std::string(test.param.name); });

// -- Calibration ------------------------------------------------------------------------

TEST(Calibration, FirstScreenShowsTheTitleAndTheUpperLeftPrompt) {
    FakeMachine machine;
    machine.joystick.hold(stick_at(128, 128), ticks(10));

    EXPECT_EQ(machine.run(), still_running_when_the_script_ended);

    EXPECT_TRUE(screen_shows(machine.screen(), first_attempt_screen()));
    // The screen's current colour is checked apart from its cells. The title is white, but the
    // prompts are written after it in grey.
    EXPECT_EQ(machine.screen().colour(), grey_on_black);
}

TEST(Calibration, AcceptedPositionsShowTheConfirmationThenWaitForAPress) {
    FakeMachine machine;
    machine.joystick.hold(stick_at(128, 128), ticks(3));
    script_press_and_release(machine.joystick, {30, 40});
    // The lower right prompt waits for the press; the test looks at it first.
    machine.joystick.hold(stick_at(220, 210), ticks(3));
    // Uses the second button, since the prompt accepts either one.
    machine.joystick.hold(stick_at(220, 210, Buttons::second), ticks(3));
    // Released and not pressed again, so the program has to stay at the confirmation until the
    // script runs out.
    machine.joystick.hold(stick_at(128, 128), ticks(10));

    EXPECT_EQ(machine.run(), still_running_when_the_script_ended);

    EXPECT_TRUE(screen_shows(machine.screen(), with_confirmation(first_attempt_screen())));
    // The stored limits are the readings at the two presses, (30, 40) and (220, 210), not the
    // centre position held before and after them.
    EXPECT_EQ(machine.state.left_x, 30);
    EXPECT_EQ(machine.state.top_y, 40);
    EXPECT_EQ(machine.state.right_x, 220);
    EXPECT_EQ(machine.state.bottom_y, 210);
    EXPECT_TRUE(machine.speaker.tones().empty());
}

TEST(Calibration, LowerRightPromptFollowsTheReleaseOfTheUpperLeftPress) {
    FakeMachine machine;
    machine.joystick.hold(stick_at(128, 128), ticks(3));
    // Nothing is scripted after this release, so the prompt has to appear without any further
    // input.
    script_press_and_release(machine.joystick, {30, 40});

    EXPECT_EQ(machine.run(), still_running_when_the_script_ended);

    EXPECT_TRUE(screen_shows(machine.screen(), with_lower_right_prompt(first_attempt_screen())));
}

TEST(Calibration, ConfirmedCalibrationHandsOverToTheFigureLoop) {
    FakeMachine machine;
    script_calibration(machine.joystick, {30, 40}, {220, 210});
    // Holds the centre position until the program has reached the help screen, so the test does
    // not depend on how many ticks that takes. The lambda refers to machine, which has to live
    // until run returns.
    machine.joystick.hold_until(stick_at(128, 128),
                                [&machine] { return shows_help_screen(machine.screen()); });
    machine.joystick.hold(stick_at(128, 128), ticks(3));

    EXPECT_EQ(machine.run(), still_running_when_the_script_ended);

    EXPECT_TRUE(shows_help_screen(machine.screen()));
    EXPECT_EQ(machine.state.joystick_present, 1);
}

TEST(Calibration, ButtonStillHeldWhenTheConfirmationShowsDoesNotCount) {
    FakeMachine machine;
    machine.joystick.hold(stick_at(128, 128), ticks(3));
    script_press_and_release(machine.joystick, {30, 40});
    machine.joystick.hold(stick_at(220, 210), ticks(3));
    // Held for ten ticks, well past the moment the position is accepted, so the confirmation
    // appears with the button still down. The release that follows brings no new press. Had the
    // held button counted, the program would have gone on and the confirmation screen would be
    // gone.
    machine.joystick.hold(stick_at(220, 210, Buttons::first), ticks(10));
    machine.joystick.hold(stick_at(128, 128), ticks(10));

    EXPECT_EQ(machine.run(), still_running_when_the_script_ended);

    EXPECT_TRUE(screen_shows(machine.screen(), with_confirmation(first_attempt_screen())))
        << "the press that confirmed the lower right position also confirmed the end";
}

struct CheckCase {
    const char* name;
    StickPoint upper_left;
    StickPoint lower_right;
    bool accepted;
};

void PrintTo(const CheckCase& check, std::ostream* out) {
    *out << check.name;
}

class CalibrationCheck : public ::testing::TestWithParam<CheckCase> {};

// The right x must be greater than the left x and the bottom y greater than the top y. If either
// fails, one beep sounds and the prompts start again.
TEST_P(CalibrationCheck, BothAxesMustGrowStrictly) {
    const CheckCase& check = GetParam();
    FakeMachine machine;
    machine.joystick.hold(stick_at(128, 128), ticks(3));
    script_press_and_release(machine.joystick, check.upper_left);
    machine.joystick.hold(stick_at(check.lower_right.x, check.lower_right.y), ticks(3));
    machine.joystick.hold(stick_at(check.lower_right.x, check.lower_right.y, Buttons::first),
                          ticks(3));
    // Twenty ticks outlast the beep, so a rejected case has drawn its error screen and the new
    // prompt before the script ends.
    machine.joystick.hold(stick_at(128, 128), ticks(20));

    EXPECT_EQ(machine.run(), still_running_when_the_script_ended);

    if (check.accepted) {
        EXPECT_TRUE(screen_shows(machine.screen(), with_confirmation(first_attempt_screen())));
        EXPECT_TRUE(machine.speaker.tones().empty());
    } else {
        EXPECT_TRUE(screen_shows(machine.screen(), error_screen()));
        // Fatal, because the next lines read tones()[0], which an empty list does not have.
        ASSERT_EQ(machine.speaker.tones().size(), 1u);
        EXPECT_EQ(machine.speaker.tones()[0].frequency_hz, 800);
        EXPECT_EQ(machine.speaker.tones()[0].duration, std::chrono::milliseconds{250});
    }
}

// The first case is the smallest accepted step, 100 to 101 on both axes. The others each break the
// rule: equal on both axes, or one axis equal or reversed, such as x from 150 to 100, while the
// other grows from 50 to 200 or from 50 to 200 in y. So neither axis can make up for the other.
INSTANTIATE_TEST_SUITE_P(
    , CalibrationCheck,
    ::testing::Values(CheckCase{"OneUnitApartOnBothAxes", {100, 100}, {101, 101}, true},
                      CheckCase{"EqualReadings", {100, 100}, {100, 100}, false},
                      CheckCase{"XAloneEqual", {100, 50}, {100, 200}, false},
                      CheckCase{"XAloneReversed", {150, 50}, {100, 200}, false},
                      CheckCase{"YAloneEqual", {50, 100}, {200, 100}, false},
                      CheckCase{"YAloneReversed", {50, 150}, {200, 100}, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Calibration, AnyNumberOfFailedAttemptsKeepsTheRowsInPlace) {
    FakeMachine machine;
    machine.joystick.hold(stick_at(128, 128), ticks(3));
    // Each round presses twice at (100, 100), so the check fails on equal readings and beeps once.
    for (int attempt = 0; attempt < 3; ++attempt) {
        script_press_and_release(machine.joystick, {100, 100});
        script_press_and_release(machine.joystick, {100, 100});
        // The beep takes nine ticks; the next attempt starts after it.
        machine.joystick.hold(stick_at(128, 128), ticks(10));
    }
    script_press_and_release(machine.joystick, {30, 40});
    machine.joystick.hold(stick_at(220, 210), ticks(3));
    machine.joystick.hold(stick_at(220, 210, Buttons::first), ticks(3));
    machine.joystick.hold(stick_at(128, 128), ticks(10));

    EXPECT_EQ(machine.run(), still_running_when_the_script_ended);

    // After three failures the picture is the same as after one, since every retry clears the
    // screen and writes to the same rows.
    EXPECT_TRUE(screen_shows(machine.screen(), with_confirmation(error_screen())));
    // One tone for each failed round and none for the accepted fourth attempt.
    EXPECT_EQ(machine.speaker.tones().size(), 3u);
    EXPECT_EQ(machine.state.left_x, 30);
    EXPECT_EQ(machine.state.bottom_y, 210);
}

TEST(Calibration, ButtonDownSinceTheStartEndsTheUpperLeftWaitAtOnce) {
    FakeMachine machine;
    // The button is down before the first prompt appears. The wait looks at whether a button is
    // down, not at a change from up to down, so it takes (60, 70) at once.
    machine.joystick.hold(stick_at(60, 70, Buttons::first), ticks(6));
    machine.joystick.hold(stick_at(60, 70), ticks(3));
    // Only a program that waited for a fresh press would take this as upper left.
    script_press_and_release(machine.joystick, {90, 95});
    machine.joystick.hold(stick_at(128, 128), ticks(10));

    EXPECT_EQ(machine.run(), still_running_when_the_script_ended);

    // The later press at (90, 95) therefore becomes the lower right corner. A wait for a fresh
    // press would have stored 90 and 95 as left and top.
    EXPECT_EQ(machine.state.left_x, 60);
    EXPECT_EQ(machine.state.top_y, 70);
    EXPECT_EQ(machine.state.right_x, 90);
    EXPECT_EQ(machine.state.bottom_y, 95);
}

TEST(Calibration, ButtonHeldThroughTheErrorEndsTheNextUpperLeftWaitAtOnce) {
    FakeMachine machine;
    machine.joystick.hold(stick_at(128, 128), ticks(3));
    script_press_and_release(machine.joystick, {100, 100});
    machine.joystick.hold(stick_at(100, 100), ticks(3));
    // Second press at the same point as the first, so the check fails and the beep starts with the
    // button down.
    machine.joystick.hold(stick_at(100, 100, Buttons::first), ticks(3));
    // Still held after the beep's nine ticks, while the stick moves on.
    machine.joystick.hold(stick_at(40, 50, Buttons::first), ticks(12));
    machine.joystick.hold(stick_at(40, 50), ticks(3));

    EXPECT_EQ(machine.run(), still_running_when_the_script_ended);

    EXPECT_EQ(machine.speaker.tones().size(), 1u);
    // The stick moved from (100, 100) to (40, 50) with the button still held. Reading 40 and 50
    // shows that the new upper left position was taken after the move, without a new press.
    EXPECT_EQ(machine.state.left_x, 40);
    EXPECT_EQ(machine.state.top_y, 50);
    // The lower right prompt is up because the button was released in the script's last three
    // ticks.
    EXPECT_TRUE(screen_shows(machine.screen(), with_lower_right_prompt(error_screen())));
}

TEST(Calibration, BreakDuringAWaitEndsTheProgramAtTheNextText) {
    FakeMachine machine;
    // Tick 5 falls after the three idle ticks, while the upper left position is still being
    // handled.
    machine.keyboard.press_break(ticks(5));
    machine.joystick.hold(stick_at(128, 128), ticks(3));
    script_press_and_release(machine.joystick, {30, 40});
    machine.joystick.hold(stick_at(128, 128), ticks(10));

    EXPECT_EQ(machine.run(), ended_with_status_0);

    // The break came during the upper left wait; the lower right prompt is never written.
    EXPECT_TRUE(screen_shows(machine.screen(), first_attempt_screen()));
    // The break is due at tick 5, yet the clock must reach tick 9: a break does not cut the wait
    // short but takes effect when the next text is due.
    EXPECT_GE(machine.clock.current(), ticks(9)) << "ended before the press was released";
    // Leaving through a break still gives the display back, and does so once.
    EXPECT_EQ(machine.display.restores(), 1);
}

}  // namespace
}  // namespace joydemo::testing
