// The program run twice over one script: once over a joystick that tells when it changes,
// so that the facilities sleep while it holds still, and once over one that does not, so
// that the loop never sleeps. Whatever the program could see must come out the same:
// every screen, every program variable and every byte of the button table, at the same
// time of the clock, with only the passes left out that repeat the one before.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "joydemo/facilities/system_tick.h"
#include "joydemo/testing/fake_machine.h"
#include "joydemo/testing/joystick_scripts.h"

namespace joydemo::testing {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// What the program and its facilities hold when the display catches up.
struct Moment {
    nanoseconds time{0};
    std::array<std::int16_t, 13> variables{};
    std::array<std::uint8_t, 8> button_table{};
    TextScreen screen;

    bool same_as(const Moment& other) const {
        return variables == other.variables && button_table == other.button_table &&
               screen == other.screen;
    }
};

std::array<std::int16_t, 13> variables_of(const ProgramState& state) {
    return {state.stick_x, state.stick_y, state.button_1, state.button_2,         state.left_x,
            state.top_y,   state.right_x, state.bottom_y, state.joystick_present, state.colour,
            state.figure,  state.column,  state.row};
}

// One state of the stick and the buttons from `from` on.
struct Step {
    nanoseconds from{0};
    JoystickState joystick;
};

struct Recording {
    RunResult result;
    // Each distinct moment once, with the time it was first seen.
    std::vector<Moment> moments;
    std::size_t samples = 0;
};

const JoystickState at_rest = stick_at(128, 128);
const JoystickState right = stick_at(250, 128);
const JoystickState button_1 = stick_at(128, 128, Buttons::first);
const JoystickState button_2 = stick_at(128, 128, Buttons::second);
const JoystickState both_buttons = stick_at(128, 128, Buttons::both);

// The calibration at its usual positions, then `steps` at absolute times; the last step
// lasts three ticks.
Recording run_script(const std::vector<Step>& steps, bool joystick_tells_changes,
                     microseconds sample_duration) {
    FakeMachine machine(Settings{sample_duration});
    machine.clock = ManualClock(seconds{100});
    script_calibration(machine.joystick, {20, 20}, {230, 230});
    // The calibration's script is ten steps of three ticks.
    machine.joystick.hold(at_rest, steps.front().from - 10 * ticks(3));
    for (std::size_t index = 0; index < steps.size(); ++index) {
        const nanoseconds end =
            index + 1 < steps.size() ? steps[index + 1].from : steps[index].from + ticks(3);
        machine.joystick.hold(steps[index].joystick, end - steps[index].from);
    }
    if (!joystick_tells_changes) {
        machine.joystick.keep_changes_to_itself();
    }
    Recording run;
    machine.display.on_present([&] {
        Moment moment{machine.clock.current(), variables_of(machine.state),
                      machine.facilities.button_table(), machine.screen()};
        if (run.moments.empty() || !run.moments.back().same_as(moment)) {
            run.moments.push_back(moment);
        }
    });
    run.result = machine.run();
    run.samples = machine.joystick.samples();
    return run;
}

void expect_same_moments(const Recording& sleeping, const Recording& awake) {
    EXPECT_EQ(sleeping.result, awake.result);
    ASSERT_EQ(sleeping.moments.size(), awake.moments.size());
    for (std::size_t index = 0; index < awake.moments.size(); ++index) {
        EXPECT_TRUE(sleeping.moments[index].same_as(awake.moments[index])) << "moment " << index;
        EXPECT_EQ(sleeping.moments[index].time, awake.moments[index].time) << "moment " << index;
    }
}

nanoseconds tick(std::int64_t number) {
    return system_tick::tick_start(number);
}

class StillLoopPace : public ::testing::TestWithParam<microseconds> {};

TEST_P(StillLoopPace, SleepingGivesSameScreensPassByPass) {
    // A push to the right that begins in the middle of a still stretch, off the sample
    // timeline; a press of button 1 across a tick boundary and one of button 2 between
    // two, both shorter than a tick; the end with both buttons.
    const std::vector<Step> steps = {
        {seconds{10} + microseconds{4321}, right},
        {seconds{10} + milliseconds{60}, at_rest},
        {tick(300) - milliseconds{10}, button_1},
        {tick(300) + milliseconds{10}, at_rest},
        {tick(400) + milliseconds{10}, button_2},
        {tick(400) + milliseconds{40}, at_rest},
        {seconds{30}, both_buttons},
    };
    const Recording sleeping = run_script(steps, true, GetParam());
    const Recording awake = run_script(steps, false, GetParam());

    EXPECT_EQ(awake.result, ended_with_status_0);
    expect_same_moments(sleeping, awake);
    EXPECT_LT(sleeping.samples * 10, awake.samples) << "the still loop did not sleep";
}

INSTANTIATE_TEST_SUITE_P(, StillLoopPace,
                         ::testing::Values(microseconds{1100}, test_sample_duration),
                         [](const auto& case_info) {
                             return "sample_" + std::to_string(case_info.param.count()) + "us";
                         });

TEST(StillLoop, APressShorterThanATickCountsExactlyIfItSpansATickBoundary) {
    struct Case {
        const char* name;
        nanoseconds from;
        nanoseconds until;
        bool seen;
    };
    const Case cases[] = {
        {"across a boundary", tick(200) - milliseconds{1}, tick(200) + milliseconds{1}, true},
        {"from the boundary on", tick(200), tick(200) + milliseconds{30}, true},
        {"ending at the boundary", tick(200) - milliseconds{30}, tick(200), false},
        {"between two boundaries", tick(200) + milliseconds{1}, tick(201) - milliseconds{1}, false},
    };
    for (const Case& c : cases) {
        const std::vector<Step> steps = {
            {c.from, button_1}, {c.until, at_rest}, {seconds{20}, both_buttons}};
        const Recording sleeping = run_script(steps, true, microseconds{1100});
        const Recording awake = run_script(steps, false, microseconds{1100});
        expect_same_moments(sleeping, awake);
        EXPECT_EQ(sleeping.result, ended_with_status_0) << c.name;
        // From the figure loop's start colour on, before both buttons end it.
        const auto loop_start =
            std::find_if(sleeping.moments.begin(), sleeping.moments.end(),
                         [](const Moment& moment) { return moment.variables[9] == 14; });
        const bool seen = std::any_of(loop_start, sleeping.moments.end(), [](const Moment& moment) {
            return moment.button_table[1] != 0 && moment.button_table[5] == 0;
        });
        EXPECT_EQ(seen, c.seen) << c.name;
    }
}

TEST(StillLoop, TheCalibrationsWaitForAButtonSleepsUntilTheButtonComes) {
    FakeMachine sleeping(Settings{microseconds{1100}});
    sleeping.joystick.hold(at_rest, seconds{10});
    script_press_and_release(sleeping.joystick, {20, 20});
    FakeMachine awake(Settings{microseconds{1100}});
    awake.joystick.hold(at_rest, seconds{10});
    script_press_and_release(awake.joystick, {20, 20});
    awake.joystick.keep_changes_to_itself();

    EXPECT_EQ(sleeping.run(), still_running_when_the_script_ended);
    EXPECT_EQ(awake.run(), still_running_when_the_script_ended);

    EXPECT_EQ(sleeping.clock.current(), awake.clock.current());
    EXPECT_EQ(sleeping.screen(), awake.screen());
    EXPECT_EQ(sleeping.state.left_x, 20);
    EXPECT_EQ(awake.state.left_x, 20);
    // The wait that never sleeps polls at every tick, some 180 of them in 10 s.
    EXPECT_GT(awake.joystick.samples(), 150u);
    EXPECT_LT(sleeping.joystick.samples(), 20u);
}

}  // namespace
}  // namespace joydemo::testing
