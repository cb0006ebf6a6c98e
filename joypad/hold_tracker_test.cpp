#include "joypad/hold_tracker.h"

#include <gtest/gtest.h>

namespace joypad {
namespace {

using std::chrono::milliseconds;

constexpr HoldTimes times{.first_hold = milliseconds{700}, .repeat_hold = milliseconds{150}};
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
    tracker.press(Key::fire_2, milliseconds{300});
    EXPECT_EQ(tracker.state(milliseconds{300}),
              (PadState{.x_value = -axis_extreme, .y_value = -axis_extreme, .fire_2 = true}));
    EXPECT_EQ(tracker.state(milliseconds{800}), (PadState{.fire_2 = true}));
    EXPECT_EQ(tracker.next_release(milliseconds{800}), milliseconds{1000});
}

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
