/*
 * Calls the facilities' operations one at a time over fake devices, then checks what they
 * returned, where the manual clock stands and what reached the fakes. A typical test sets the
 * joystick or queues keys, moves the clock by hand, makes a call and compares. The facilities
 * remember earlier calls, so order matters: what came before a button read decides whether it goes
 * by an earlier time, reads the clock again or waits. The end of the program arrives as a
 * ProgramEnded exception, which the fixture turns into a status so that a test can go on checking
 * afterwards.
 */
#include "joydemo/facilities/facilities.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "joydemo/facilities/system_tick.h"
#include "joydemo/testing/fake_machine.h"
#include "joydemo/testing/program_ended.h"
#include "joydemo/testing/screen_rows.h"

namespace joydemo {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using testing::ProgramEnded;

// Gives the first nanosecond of a tick, so one nanosecond less still belongs to the tick before. A
// tick lasts about 54.925 ms: tick 1 begins near 54.9 ms, tick 2 near 109.9 ms.
nanoseconds tick(std::int64_t number) {
    return system_tick::tick_start(number);
}

// The facilities over the fakes as FakeMachine wires them, driven one operation at a
// time instead of by the program.
class FacilitiesTest : public ::testing::Test, protected testing::FakeMachine {
  protected:
    // The default of 1100 us is the time a sample of the axes occupies; the tests that compute a
    // window's end rely on it.
    explicit FacilitiesTest(microseconds sample = microseconds{1100})
        : FakeMachine(Settings{sample}) {
        // Gives the fake the same default state as `stick`, from which press and set_axes build
        // the next one.
        joystick.set_state(JoystickState{});
    }

    // Runs `action` and gives the status it ended the program with.
    int status_of_end(const std::function<void()>& action) {
        // Other exceptions are not caught here and reach GoogleTest, which reports them as
        // failures.
        try {
            action();
        } catch (const ProgramEnded& ended) {
            return ended.status;
        }
        // Reached when `action` returned normally. ADD_FAILURE records this without leaving the
        // function, which must still return an int; -1 differs from the statuses the tests expect.
        ADD_FAILURE() << "the program did not end";
        return -1;
    }

    // Keeps the axes as they were and puts joystick B's two buttons up.
    void press(bool button_a1, bool button_a2) {
        JoystickState pressed = stick;
        pressed.buttons = {button_a1, button_a2, false, false};
        set_stick(pressed);
    }
    void set_axes(std::array<std::uint8_t, 4> axes) {
        JoystickState moved = stick;
        moved.axes = axes;
        set_stick(moved);
    }
    // Updates the copy and the fake together; setting the fake alone would let the next press or
    // set_axes bring back old values.
    void set_stick(const JoystickState& new_stick) {
        stick = new_stick;
        joystick.set_state(new_stick);
    }

    // The state last given to the fake, kept so that buttons and axes can be changed separately.
    JoystickState stick;
};

// Enabling in the middle of tick 3 does not poll: buttons already held read 0 up to the last
// nanosecond of that tick, and -1 from the start of tick 4.
TEST_F(FacilitiesTest, ButtonsReadUpUntilTheFirstTickAfterEnablingTriggers) {
    clock.advance_to(tick(3) + milliseconds{10});
    press(true, true);
    facilities.enable_triggers();
    clock.advance_to(tick(4) - nanoseconds{1});
    EXPECT_EQ(facilities.read_trigger(1), 0);
    facilities.clear_screen();  // another operation between the reads: no waiting
    EXPECT_EQ(facilities.read_trigger(5), 0);
    clock.advance_to(tick(4));
    // Makes the next read look at the clock. Without it, code 1 would go by the time at which code
    // 5 was read, before tick 4, and give 0 again.
    facilities.clear_screen();
    EXPECT_EQ(facilities.read_trigger(1), -1);
    EXPECT_EQ(facilities.read_trigger(5), -1);
}

// Reads of the buttons one right after another take microseconds: they go by the time the
// first one read, so the second sees the poll the first saw even where the tick turned in
// between. Another operation, or a wait, reads the clock again.
TEST_F(FacilitiesTest, ButtonReadsOneAfterAnotherGoByTheFirstOnesTime) {
    facilities.enable_triggers();
    press(true, true);
    clock.advance_to(tick(1) - nanoseconds{1});
    EXPECT_EQ(facilities.read_trigger(1), 0);
    clock.advance_to(tick(1));
    EXPECT_EQ(facilities.read_trigger(5), 0);
    facilities.locate(1, 1);
    // The locate ended the run of button reads, so this one takes the time afresh and sees the
    // poll of tick 1.
    EXPECT_EQ(facilities.read_trigger(5), -1);

    press(false, false);
    clock.advance_to(tick(2));
    EXPECT_EQ(facilities.read_trigger(1), -1);  // the same time as the read of code 5
    // Code 1 again reads the clock: the tick that turned meanwhile is polled, no wait.
    EXPECT_EQ(facilities.read_trigger(1), 0);
    EXPECT_EQ(clock.now(), tick(2));
}

// A button's state byte changes at a tick's poll, not at the press or release itself.
TEST_F(FacilitiesTest, ButtonsShowWhatTheLastTickSaw) {
    facilities.enable_triggers();
    clock.advance_to(tick(1));
    facilities.read_trigger(3);  // the poll of tick 1 runs here, buttons up
    press(true, false);
    clock.advance_to(tick(2) - nanoseconds{1});
    EXPECT_EQ(facilities.read_trigger(1), 0);  // pressed after the tick: not seen yet
    // Code 1 was the last one read, so reading it again takes the new time; as tick 2 has begun,
    // there is nothing to wait for.
    clock.advance_to(tick(2));
    EXPECT_EQ(facilities.read_trigger(1), -1);
    EXPECT_EQ(facilities.read_trigger(5), 0);
    press(false, true);
    facilities.clear_screen();
    EXPECT_EQ(facilities.read_trigger(1), -1);  // still tick 2
    // Three ticks pass without a read; the next read shows the buttons as they are at tick 5.
    clock.advance_to(tick(5));
    EXPECT_EQ(facilities.read_trigger(1), 0);
    EXPECT_EQ(facilities.read_trigger(5), -1);
    // Joystick B's buttons have their own bytes.
    EXPECT_EQ(facilities.read_trigger(3), 0);
    EXPECT_EQ(facilities.read_trigger(7), 0);
}

// Codes 0 and 4 read the latches of the buttons whose states are codes 1 and 5. A latch outlasts
// the release, and reading it sets it back to 0.
TEST_F(FacilitiesTest, LatchesKeepAPressUntilAnEvenCodeReadsThem) {
    facilities.enable_triggers();
    press(true, false);
    clock.advance_to(tick(1));
    facilities.read_trigger(3);  // the poll of tick 1 sees the press
    press(false, false);
    clock.advance_to(tick(2));
    facilities.clear_screen();
    EXPECT_EQ(facilities.read_trigger(1), 0);   // state: up again
    EXPECT_EQ(facilities.read_trigger(0), -1);  // latch: was down
    facilities.clear_screen();
    EXPECT_EQ(facilities.read_trigger(0), 0);  // cleared by the read
    EXPECT_EQ(facilities.read_trigger(4), 0);  // button 2 never went down
}

TEST_F(FacilitiesTest, ReadingTheSameButtonsAgainWaitsForTheNextTick) {
    facilities.enable_triggers();
    clock.advance_to(tick(1) + milliseconds{5});
    facilities.read_trigger(1);
    // A different code continues the same pass over the buttons, so the clock stays where it is.
    facilities.read_trigger(5);
    EXPECT_EQ(clock.now(), tick(1) + milliseconds{5});
    press(true, false);
    // The wait loop's next pass: nothing can have changed before tick 2.
    EXPECT_EQ(facilities.read_trigger(1), -1);
    EXPECT_EQ(clock.now(), tick(2));
    // Code 5 has not been read since the wait, so it shares tick 2's poll instead of waiting for
    // tick 3.
    EXPECT_EQ(facilities.read_trigger(5), 0);
    EXPECT_EQ(clock.now(), tick(2));
}

TEST_F(FacilitiesTest, AnyOtherOperationBetweenButtonReadsMeansNoWait) {
    facilities.enable_triggers();
    clock.advance_to(milliseconds{5});
    facilities.read_trigger(1);
    // Counts as another operation, which cancels the wait for the tick, but it also opens an axis
    // window. The next button read therefore ends at 5 ms + 1.1 ms = 6.1 ms, well before tick 1
    // near 54.9 ms.
    facilities.read_stick(0);
    facilities.read_trigger(1);
    // The axis window's end, not the next tick.
    EXPECT_EQ(clock.now(), milliseconds{5} + microseconds{1100});
}

TEST_F(FacilitiesTest, AReadLatchIsNotWaitedFor) {
    facilities.enable_triggers();
    press(true, false);
    clock.advance_to(tick(1));
    facilities.clear_screen();
    EXPECT_EQ(facilities.read_trigger(0), -1);
    // The first read changed the byte: the second must see the 0 at once.
    EXPECT_EQ(facilities.read_trigger(0), 0);
    EXPECT_EQ(clock.now(), tick(1));
    // Now it reads 0 and stays so until the next tick, which is waited for.
    EXPECT_EQ(facilities.read_trigger(0), -1);
    EXPECT_EQ(clock.now(), tick(2));
}

// Reading axis 0 takes the sample; axes 1 to 3 give the values stored with it. That is why 40, 50
// and 60 still come back after the stick has moved to 1, 2, 3, 4.
TEST_F(FacilitiesTest, SticksAreReadInPairsFromOneSample) {
    EXPECT_EQ(facilities.read_stick(1), 0);  // before any sample
    set_axes({30, 40, 50, 60});
    EXPECT_EQ(facilities.read_stick(0), 30);
    set_axes({1, 2, 3, 4});
    EXPECT_EQ(facilities.read_stick(1), 40);
    EXPECT_EQ(facilities.read_stick(1), 40);
    EXPECT_EQ(facilities.read_stick(2), 50);
    EXPECT_EQ(facilities.read_stick(3), 60);
    EXPECT_EQ(joystick.samples(), 1u);
    EXPECT_EQ(facilities.read_stick(0), 1);
    EXPECT_EQ(facilities.read_stick(1), 2);
}

// The window is waited out before the next read of the buttons or of axis 0, so that
// what a pass does with its sample goes out before the wait rather than after it.
TEST_F(FacilitiesTest, ASampleTakesTheGamePortsTimeBeforeTheNextRead) {
    clock.advance_to(milliseconds{7});
    set_axes({30, 40, 50, 60});
    // Samples at 7 ms and opens the window, but leaves the clock alone; the wait falls to a later
    // read.
    facilities.read_stick(0);
    EXPECT_EQ(clock.now(), milliseconds{7});
    facilities.read_stick(1);
    EXPECT_EQ(clock.now(), milliseconds{7});
    // The sample at the window's end serves the poll and the next pass's stick alike.
    set_axes({1, 2, 3, 4});
    facilities.read_trigger(1);
    EXPECT_EQ(clock.now(), milliseconds{7} + microseconds{1100});
    const std::size_t samples = joystick.samples();
    EXPECT_EQ(facilities.read_stick(0), 1);
    EXPECT_EQ(joystick.samples(), samples) << "read twice at one moment";
    // The read of axis 0 just before opened a window of its own at 8.1 ms, although it took no new
    // sample. This read waits that one out, up to 9.2 ms.
    facilities.read_stick(0);
    EXPECT_EQ(clock.now(), milliseconds{7} + microseconds{2200});
}

class UntimedSampleTest : public FacilitiesTest {
  protected:
    UntimedSampleTest() : FacilitiesTest(microseconds{0}) {}
};

TEST_F(UntimedSampleTest, ASampleDurationOf0TakesNoTime) {
    clock.advance_to(milliseconds{7});
    facilities.read_stick(0);
    EXPECT_EQ(clock.now(), milliseconds{7});
    // The clock was not even asked to wait, which an unchanged time alone would not show.
    EXPECT_EQ(clock.waits(), 0);
}

TEST_F(FacilitiesTest, ColoursSetTheirBitsAndKeepTheRest) {
    facilities.set_screen_mode(0, 0, 0, 0);
    struct Step {
        std::function<void()> call;
        std::uint8_t colour;
        std::uint8_t border;
    };
    // The steps build on each other. Colour 15 with background 9 gives 0x1F, as the background
    // keeps three bits: 9 & 7 = 1. Then 14 alone replaces the low four bits and gives 0x1E, and 17
    // = 16 + 1 sets the top bit and foreground 1 over the kept background: 0x80 + 0x10 + 0x01 =
    // 0x91.
    const Step steps[] = {
        {[&] { facilities.set_colour(15, 0, 0); }, 0x0F, 0},
        {[&] { facilities.set_colour(15, 9, 6); }, 0x1F, 6},
        {[&] { facilities.set_colour(14); }, 0x1E, 6},
        {[&] { facilities.set_colour(17); }, 0x91, 6},
        {[&] { facilities.set_colour(31, 15, 15); }, 0xFF, 15},
        {[&] { facilities.set_colour(7, 0, 0); }, 0x07, 0},
    };
    for (const Step& step : steps) {
        step.call();
        EXPECT_EQ(facilities.screen().colour(), step.colour);
        EXPECT_EQ(facilities.screen().border(), step.border);
    }
}

// A repeated screen mode call keeps the text, the cursor and the border, and only puts the colour
// for further text back to 0x07.
TEST_F(FacilitiesTest, OnlyTheFirstScreenModeSwitchesAndClears) {
    facilities.set_screen_mode(0, 0, 0, 0);
    EXPECT_EQ(display.screen_modes_entered(), 1);
    facilities.set_colour(15, 9, 6);
    facilities.clear_screen();
    facilities.print_text("Joystickschalter: Figur bewegen.");
    facilities.set_width(80);
    EXPECT_EQ(facilities.screen().colour(), 0x1F);

    facilities.set_screen_mode(0, 0, 0, 0);
    EXPECT_EQ(display.screen_modes_entered(), 1);
    EXPECT_EQ(screen_rows::text(facilities.screen(), 1), "Joystickschalter: Figur bewegen.");
    // All 80 cells have 1F, not just the 32 with text, because clear_screen filled the row in the
    // colour set before it.
    EXPECT_EQ(screen_rows::colours(facilities.screen(), 1), "1Fx80");
    EXPECT_EQ(facilities.screen().column(), 33);
    EXPECT_EQ(facilities.screen().colour(), 0x07);
    EXPECT_EQ(facilities.screen().border(), 6);
}

TEST_F(FacilitiesTest, BeforeAnyScreenModeTextGoesOutAsAStream) {
    facilities.print_text("Kein Joystick am Computer angeschlossen!");
    facilities.print_line_end();
    // The literal is split because a hex escape takes in every hex digit that follows, and the c
    // of "cken" is one.
    facilities.print_text(
        "Beliebige Taste dr\x81"
        "cken...");
    facilities.print_line_end();
    keyboard.type('x');
    EXPECT_EQ(facilities.wait_key(), 'x');
    EXPECT_EQ(display.stream(),
              "Kein Joystick am Computer angeschlossen!\nBeliebige Taste dr\x81"
              "cken...\n");
    EXPECT_EQ(display.presents(), 0);
    // The stream bypasses the text screen, whose rows stay blank.
    EXPECT_EQ(screen_rows::texts(facilities.screen()), screen_rows::padded({}));
}

TEST_F(FacilitiesTest, TheDisplayCatchesUpBeforeEveryWaitOrSample) {
    facilities.set_screen_mode(0, 0, 0, 0);
    facilities.clear_screen();
    facilities.locate(10, 20);
    facilities.print_text("@");
    facilities.print_line_end();
    EXPECT_EQ(display.presents(), 0);
    facilities.read_trigger(1);
    EXPECT_EQ(display.presents(), 1);
    // Nothing was drawn since the last present, yet the sample is preceded by another one.
    facilities.read_stick(0);
    EXPECT_EQ(display.presents(), 2);
}

TEST_F(FacilitiesTest, AKeyTypedEarlierIsTakenAtOnce) {
    // A key with code 0 is a key like others and must not be taken for "no key".
    keyboard.type(0);
    keyboard.type('a');
    EXPECT_EQ(facilities.wait_key(), 0);
    EXPECT_EQ(facilities.wait_key(), 'a');
    EXPECT_EQ(clock.waits(), 0);
}

TEST_F(FacilitiesTest, WaitKeySleepsTickByTickUntilAKeyComes) {
    keyboard.type('k', milliseconds{500});
    EXPECT_EQ(facilities.wait_key(), 'k');
    // Tick 9 begins near 494.3 ms, before the key, and tick 10 near 549.3 ms.
    EXPECT_EQ(clock.now(), tick(10));  // the first tick at or after 500 ms
}

TEST_F(FacilitiesTest, BreakEndsAtTheNextTextWithoutWritingIt) {
    facilities.set_screen_mode(0, 0, 0, 0);
    facilities.print_text("a");
    // Both keys arrive at 500 us, before the break at 600 us. The sample's window lasts until 1100
    // us, so waiting it out passes all three.
    keyboard.type('x', microseconds{500});
    keyboard.type('y', microseconds{500});
    keyboard.press_break(microseconds{600});
    facilities.read_stick(0);
    facilities.read_trigger(1);  // the break comes while the window is waited out
    EXPECT_EQ(status_of_end([&] { facilities.print_text("b"); }), 0);
    EXPECT_EQ(screen_rows::text(facilities.screen(), 1), "a");
    // The break threw both keys away: none is left waiting, and none was handed to the program.
    EXPECT_EQ(keyboard.keys_waiting(), 0u);
    EXPECT_EQ(keyboard.keys_taken(), 0u);
    EXPECT_EQ(display.restores(), 1);
    EXPECT_EQ(display.after_restore(), "");
}

TEST_F(FacilitiesTest, BreakDoesNothingUntilTextOrAWaitForAKey) {
    facilities.enable_triggers();
    keyboard.press_break();
    facilities.read_trigger(1);
    facilities.read_stick(0);
    facilities.print_line_end();
    facilities.locate(1, 1);
    // The four operations before this left the break pending; wait_key then acts on it, though no
    // key was typed.
    EXPECT_TRUE(keyboard.break_pending());
    EXPECT_EQ(status_of_end([&] { facilities.wait_key(); }), 0);
    EXPECT_EQ(display.restores(), 1);
}

TEST_F(FacilitiesTest, WaitKeyEndsTheProgramWhenNoKeyCanCome) {
    keyboard.end_input();
    // With the input at its end, waiting would last for ever, so the program ends with the normal
    // status.
    EXPECT_EQ(status_of_end([&] { facilities.wait_key(); }), 0);
}

TEST_F(FacilitiesTest, BeepSoundsAndReturnsAtTheNinthTick) {
    facilities.set_screen_mode(0, 0, 0, 0);
    clock.advance_to(tick(20) + milliseconds{30});
    facilities.beep();
    // An assertion that stops the test, since the lines after it index the first tone.
    ASSERT_EQ(speaker.tones().size(), 1u);
    EXPECT_EQ(speaker.tones()[0].frequency_hz, 800);
    EXPECT_EQ(speaker.tones()[0].duration, milliseconds{250});
    EXPECT_EQ(speaker.tones()[0].start, tick(20) + milliseconds{30});
    // Counted from the tick the beep began in: 20 + 9 = 29. That is about 464 ms after the start,
    // so the 250 ms tone is over well before the return.
    EXPECT_EQ(clock.now(), tick(29));
    EXPECT_EQ(display.presents(), 1);  // the screen as it was before the beep
}

TEST_F(FacilitiesTest, EndProgramRestoresAndEndsWithStatus0) {
    facilities.set_screen_mode(0, 0, 0, 0);
    EXPECT_EQ(status_of_end([&] { facilities.end_program(); }), 0);
    EXPECT_EQ(display.restores(), 1);
    // Setting the screen mode presents nothing, so this one present comes from end_program.
    EXPECT_EQ(display.presents(), 1);
}

TEST_F(FacilitiesTest, AnArgumentOutOfRangeEndsWithTheErrorReport) {
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    Facilities& f = facilities;
    // Values just outside the ranges: axes 0 to 3, trigger codes 0 to 7, foreground 0 to 31,
    // background and border 0 to 15, rows 1 to 25, columns 1 to 80, characters 0 to 255. The width
    // must be 40 or 80.
    const Case cases[] = {
        {"read_stick(4)", [&] { f.read_stick(4); }},
        {"read_stick(-1)", [&] { f.read_stick(-1); }},
        {"read_trigger(8)", [&] { f.read_trigger(8); }},
        {"read_trigger(-1)", [&] { f.read_trigger(-1); }},
        {"set_colour(32)", [&] { f.set_colour(32); }},
        {"set_colour(-1)", [&] { f.set_colour(-1); }},
        {"set_colour(0, 16, 0)", [&] { f.set_colour(0, 16, 0); }},
        {"set_colour(0, 0, 16)", [&] { f.set_colour(0, 0, 16); }},
        {"set_colour(32, 0, 0)", [&] { f.set_colour(32, 0, 0); }},
        {"set_width(60)", [&] { f.set_width(60); }},
        {"locate(0, 1)", [&] { f.locate(0, 1); }},
        {"locate(26, 1)", [&] { f.locate(26, 1); }},
        {"locate(1, 0)", [&] { f.locate(1, 0); }},
        {"locate(1, 81)", [&] { f.locate(1, 81); }},
        {"char_text(256)", [&] { f.char_text(256); }},
        {"char_text(-1)", [&] { f.char_text(-1); }},
    };
    for (const Case& c : cases) {
        // The cases share one display, whose restores and report text add up, so each case is
        // measured against what was there before it.
        const int restores_before = display.restores();
        const std::size_t reported_before = display.after_restore().size();
        EXPECT_EQ(status_of_end(c.call), argument_error_status) << c.name;
        EXPECT_EQ(display.restores(), restores_before + 1) << c.name;
        EXPECT_TRUE(
            display.after_restore().substr(reported_before).starts_with("Error 5 at pgm-ctr: "))
            << c.name;
    }
}

void locate_off_the_screen(Facilities& facilities, int& line) {
    // Must stay directly above the call, whose line it computes, and must run first, because the
    // call does not return.
    line = __LINE__ + 1;
    facilities.locate(26, 1);
}

TEST_F(FacilitiesTest, TheReportNamesTheLineOfTheProgramsCall) {
    int line = 0;
    EXPECT_EQ(status_of_end([&] { locate_off_the_screen(facilities, line); }), 1);
    EXPECT_EQ(display.after_restore(), "Error 5 at pgm-ctr: " + std::to_string(line));
}

TEST_F(FacilitiesTest, ArgumentsAtTheEdgesOfTheirRangesAreAccepted) {
    facilities.set_screen_mode(0, 0, 0, 0);
    facilities.read_stick(3);
    facilities.read_stick(0);
    facilities.read_trigger(0);
    facilities.read_trigger(7);
    facilities.set_colour(31, 15, 15);
    facilities.set_colour(0, 0, 0);
    facilities.set_width(40);
    facilities.set_width(80);
    facilities.locate(25, 80);
    facilities.locate(1, 1);
    // The length is given because a view made from "\0" alone would stop at the zero byte and be
    // empty.
    EXPECT_EQ(std::string_view(facilities.char_text(0)), std::string_view("\0", 1));
    EXPECT_EQ(std::string_view(facilities.char_text(255)), "\xFF");
    EXPECT_EQ(std::string_view(facilities.char_text(128)), "\x80");
    EXPECT_EQ(display.restores(), 0);
}

}  // namespace
}  // namespace joydemo
