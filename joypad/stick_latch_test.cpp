/*
 * Drives StickLatch with key presses at made-up millisecond times and checks where the stick and
 * the fire buttons end up. No clock is read, so pauses of seconds cost nothing. The table of cases
 * goes through after(), which plays a list of presses into a new latch and reduces the final state
 * to a Position. The other two tests hold a latch themselves, because they look at moments while a
 * button is still down, and they take the moment of its release from next_release() instead of
 * assuming a hold time.
 */
#include "joypad/stick_latch.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace joypad {
namespace {

using std::chrono::milliseconds;

// The presses of a case stand in time order, since after() takes the time of the last one as the
// latest.
struct Press {
    Key key;
    int at_ms;
};

// X and Y as -1, 0 or 1 after the presses, looked at well after the last one.
struct Position {
    int x = 0;
    int y = 0;
    friend bool operator==(const Position&, const Position&) = default;
};

// Each call builds its own latch, so no case inherits a position or a repeat time from the one
// before.
Position after(const std::vector<Press>& presses) {
    StickLatch latch{LatchTimes{}};
    int last_ms = 0;
    for (const Press& press : presses) {
        latch.press(press.key, milliseconds{press.at_ms});
        last_ms = press.at_ms;
    }
    // A minute on, a fire button pressed last has come up again, so a corner it was to end reads
    // as the centre. With no presses the look is at 60000 ms.
    const PadState state = latch.state(milliseconds{last_ms + 60'000});
    // The extremes divide to -1 and 1. The division truncates, so a deflection short of the
    // extreme would show as 0.
    return {state.x_value / axis_extreme, state.y_value / axis_extreme};
}

TEST(StickLatch, StaysWhereAKeyPutItAtAnyPace) {
    // The times are chosen around the default repeat_gap of 700 ms. Left at 3000 centres a stick
    // held right; left at 3500 is 500 ms later and counts as a repeat, while left at 6000 is a new
    // press and pushes on to -1.
    const struct {
        std::string name;
        std::vector<Press> presses;
        Position expected;
    } cases[] = {
        {"nothing", {}, {0, 0}},
        {"one arrow", {{Key::left, 0}}, {-1, 0}},
        {"the other axis adds to it", {{Key::left, 0}, {Key::up, 5000}}, {-1, -1}},
        {"the opposite arrow centres", {{Key::right, 0}, {Key::left, 3000}}, {0, 0}},
        {"and pushes on when pressed again later",
         {{Key::right, 0}, {Key::left, 3000}, {Key::left, 6000}},
         {-1, 0}},
        {"holding the opposite arrow does not push through",
         {{Key::right, 0},
          {Key::left, 3000},
          {Key::left, 3500},
          {Key::left, 3530},
          {Key::left, 3560}},
         {0, 0}},
        {"repeats of a pushed arrow change nothing",
         {{Key::down, 0}, {Key::down, 400}, {Key::down, 430}},
         {0, 1}},
        {"a corner sets both axes", {{Key::right, 0}, {Key::up_left, 3000}}, {-1, -1}},
        {"and holds them until a button press is over",
         {{Key::up_left, 0}, {Key::fire_1, 3000}},
         {0, 0}},
        {"the calibration: the figure stands when it is over",
         {{Key::up_left, 0},
          {Key::fire_1, 3000},
          {Key::down_right, 6000},
          {Key::fire_1, 9000},
          {Key::fire_2, 12000}},
         {0, 0}},
        {"an arrow after a corner makes it an ordinary push",
         {{Key::down_right, 0}, {Key::down, 3000}, {Key::fire_1, 6000}},
         {1, 1}},
        {"C centres both axes at once", {{Key::up_right, 0}, {Key::centre, 3000}}, {0, 0}},
        {"and a push after it starts afresh",
         {{Key::left, 0}, {Key::up, 10}, {Key::centre, 3000}, {Key::right, 3100}},
         {1, 0}},
        {"quit leaves the position to the caller", {{Key::down_left, 0}, {Key::quit, 10}}, {-1, 1}},
    };
    for (const auto& [name, presses, expected] : cases) {
        const Position position = after(presses);
        EXPECT_EQ(position, expected) << name << ": got " << position.x << "," << position.y;
    }
}

TEST(StickLatch, ACornerStaysWhileTheButtonIsDown) {
    StickLatch latch{LatchTimes{}};
    latch.press(Key::down_right, milliseconds{0});
    latch.press(Key::fire_1, milliseconds{5000});
    const PadState pressed = latch.state(milliseconds{5010});
    EXPECT_EQ(pressed, (PadState{axis_extreme, axis_extreme, true, false}));
    // The release moment itself already counts as up: the state asked for at exactly that time has
    // the button up and the corner gone.
    const auto release = latch.next_release(milliseconds{5010});
    ASSERT_TRUE(release.has_value());
    EXPECT_EQ(latch.state(release.value()), PadState{});
}

TEST(StickLatch, FireButtonsPressAndComeUpByThemselves) {
    StickLatch latch{LatchTimes{}};
    latch.press(Key::left, milliseconds{0});
    latch.press(Key::both_fires, milliseconds{100});
    EXPECT_TRUE(latch.state(milliseconds{200}).fire_1);
    EXPECT_TRUE(latch.state(milliseconds{200}).fire_2);
    const auto release = latch.next_release(milliseconds{200});
    ASSERT_TRUE(release.has_value());
    const PadState later = latch.state(release.value());
    EXPECT_FALSE(later.fire_1 || later.fire_2);
    EXPECT_EQ(later.x_value, -axis_extreme) << "the stick stays latched";
    // With both buttons up there is no further release to wait for, though the stick is still held
    // left.
    EXPECT_FALSE(latch.next_release(release.value()).has_value());
    latch.centre();
    EXPECT_EQ(latch.state(release.value()), PadState{});
}

}  // namespace
}  // namespace joypad
