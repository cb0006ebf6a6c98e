#include "joypad/hold_tracker.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace joypad {
namespace {

using std::chrono::milliseconds;

constexpr HoldTimes times{.first_hold = milliseconds{700},
                          .repeat_hold = milliseconds{150},
                          .button_press = milliseconds{150}};
constexpr PadState centre{};

TEST(HoldTracker, APressHoldsUntilTheFirstRepeatCouldHaveCome) {
    HoldTracker tracker(times);
    tracker.press(Key::right, milliseconds{1000});
    EXPECT_EQ(tracker.state(milliseconds{1000}).x_value, axis_extreme);
    EXPECT_EQ(tracker.state(milliseconds{1699}).x_value, axis_extreme);
    EXPECT_EQ(tracker.state(milliseconds{1700}), centre);
    EXPECT_EQ(tracker.next_release(milliseconds{1000}), milliseconds{1700});
    EXPECT_EQ(tracker.next_release(milliseconds{1700}), std::nullopt);
}

TEST(HoldTracker, RepeatsKeepItHeldAndItReturnsShortlyAfterTheLast) {
    HoldTracker tracker(times);
    tracker.press(Key::up, milliseconds{0});
    // An early first repeat does not shorten the first hold.
    tracker.press(Key::up, milliseconds{250});
    EXPECT_EQ(tracker.next_release(milliseconds{250}), milliseconds{700});
    for (int at_ms = 660; at_ms <= 1980; at_ms += 40) {
        tracker.press(Key::up, milliseconds{at_ms});
        EXPECT_EQ(tracker.state(milliseconds{at_ms + 39}).y_value, -axis_extreme);
    }
    EXPECT_EQ(tracker.state(milliseconds{2129}).y_value, -axis_extreme);
    EXPECT_EQ(tracker.state(milliseconds{2130}), centre);
}

TEST(HoldTracker, OppositeDirectionTakesOverAtOnce) {
    HoldTracker tracker(times);
    tracker.press(Key::left, milliseconds{0});
    tracker.press(Key::down, milliseconds{0});
    tracker.press(Key::right, milliseconds{100});
    tracker.press(Key::up, milliseconds{100});
    EXPECT_EQ(tracker.state(milliseconds{100}),
              (PadState{.x_value = axis_extreme, .y_value = -axis_extreme}));
    // The left hold does not come back when the right one runs out.
    EXPECT_EQ(tracker.state(milliseconds{800}), centre);
}

TEST(HoldTracker, DiagonalAndButtonsAreHeldSideBySide) {
    HoldTracker tracker(times);
    tracker.press(Key::left, milliseconds{0});
    tracker.press(Key::up, milliseconds{0});
    tracker.press(Key::fire_2, milliseconds{600});
    EXPECT_EQ(tracker.state(milliseconds{600}),
              (PadState{.x_value = -axis_extreme, .y_value = -axis_extreme, .fire_2 = true}));
    EXPECT_EQ(tracker.state(milliseconds{700}), (PadState{.fire_2 = true}));
    EXPECT_EQ(tracker.next_release(milliseconds{700}), milliseconds{750});
}

// A fire key's presses and repeats at their times (ms), and when the button is down.
struct ButtonCase {
    const char* name;
    std::vector<int> presses;
    std::vector<std::pair<int, bool>> down_at;
};

void PrintTo(const ButtonCase& button_case, std::ostream* out) {
    *out << button_case.name;
}

class ButtonPress : public testing::TestWithParam<ButtonCase> {};

TEST_P(ButtonPress, NeverOutlastsWhatThePersonDid) {
    const ButtonCase& c = GetParam();
    HoldTracker tracker(times);
    auto next_press = c.presses.begin();
    // Time goes forward: each look sees the presses made until then.
    for (const auto& [at, down] : c.down_at) {
        for (; next_press != c.presses.end() && *next_press <= at; ++next_press) {
            tracker.press(Key::fire_1, milliseconds{*next_press});
        }
        EXPECT_EQ(tracker.state(milliseconds{at}).fire_1, down) << "at " << at << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(
    HoldTracker, ButtonPress,
    testing::Values(
        // Down across two of joydemo's 55 ms ticks, whatever their phase, and up long
        // before the beep after a failed calibration ends (440 ms at the least).
        ButtonCase{"tap", {1000}, {{999, false}, {1000, true}, {1149, true}, {1150, false}}},
        ButtonCase{"two_taps_at_a_persons_pace",
                   {0, 2000},
                   {{149, true}, {150, false}, {1999, false}, {2149, true}, {2150, false}}},
        // A held key: the press, a gap until the terminal's first repeat, then down until
        // shortly after the last repeat.
        ButtonCase{
            "held_key",
            {0, 500, 540, 580, 620},
            {{149, true}, {150, false}, {499, false}, {500, true}, {769, true}, {770, false}}}),
    [](const testing::TestParamInfo<ButtonCase>& param) { return std::string(param.param.name); });

TEST(HoldTracker, ACornerKeyHoldsBothAxesAndSwingsBothOver) {
    HoldTracker tracker(times);
    tracker.press(Key::up_left, milliseconds{0});
    EXPECT_EQ(tracker.state(milliseconds{10}),
              (PadState{.x_value = -axis_extreme, .y_value = -axis_extreme}));
    tracker.press(Key::down_right, milliseconds{20});
    EXPECT_EQ(tracker.state(milliseconds{30}),
              (PadState{.x_value = axis_extreme, .y_value = axis_extreme}));
}

TEST(HoldTracker, BothFiresPressesBothButtonsAndQuitHoldsNothing) {
    HoldTracker tracker(times);
    tracker.press(Key::quit, milliseconds{0});
    EXPECT_EQ(tracker.next_release(milliseconds{0}), std::nullopt);
    tracker.press(Key::both_fires, milliseconds{0});
    EXPECT_EQ(tracker.state(milliseconds{10}), (PadState{.fire_1 = true, .fire_2 = true}));
}

}  // namespace
}  // namespace joypad
