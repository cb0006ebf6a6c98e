// The pad's state as the terminal's bytes make it, through the tokenizer, the bindings and
// the scheme: the latch until the terminal shows that it reports releases, keys held
// from then on.
#include "joypad/pad_controls.h"

#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace joypad {
namespace {

using std::chrono::milliseconds;

constexpr std::int16_t low = -axis_extreme;
constexpr std::int16_t high = axis_extreme;

class Pad : public testing::Test {
  protected:
    // The commands of what `bytes` held, fed `at` milliseconds after the start.
    std::vector<Command> feed(std::string_view bytes, int at) {
        now_ = milliseconds{at};
        std::vector<terminal::Token> tokens;
        tokenizer_.feed(bytes, now_, tokens);
        std::vector<Command> commands;
        for (const terminal::Token& token : tokens) {
            const Command command = controls_.take(token, now_);
            if (command != Command::none) {
                commands.push_back(command);
            }
        }
        return commands;
    }
    PadState at(int when) const { return controls_.state(milliseconds{when}); }
    PadState now() const { return controls_.state(now_); }

    terminal::InputTokenizer tokenizer_{terminal::InputEncoding::utf8};
    PadControls controls_{LatchTimes{}};
    milliseconds now_{0};
};

TEST_F(Pad, LatchesUntilTheTerminalShowsThatItReportsReleases) {
    feed("\x1b[C", 0);
    EXPECT_EQ(controls_.scheme(), KeyScheme::latched);
    EXPECT_EQ(at(10'000).x_value, high);
    // An answer that says the enhancement is off changes nothing.
    feed("\x1b[?1u\x1b[?0u", 100);
    EXPECT_EQ(controls_.scheme(), KeyScheme::latched);
    EXPECT_EQ(at(10'000).x_value, high);
}

TEST_F(Pad, TheTerminalsAnswerSwitchesToKeysHeldAndTheLatchIsLetGo) {
    feed("\x1b[C", 0);
    feed("\x1b[?11u", 50);
    EXPECT_EQ(controls_.scheme(), KeyScheme::held);
    EXPECT_EQ(now(), PadState{});
    // Pressed, held for ten seconds with repeats, released.
    feed("\x1b[D", 100);
    EXPECT_EQ(at(5'000).x_value, low);
    feed("\x1b[1;1:2D\x1b[1;1:2D", 5'000);
    EXPECT_EQ(at(10'000).x_value, low);
    feed("\x1b[1;1:3D", 10'000);
    EXPECT_EQ(now(), PadState{});
}

TEST_F(Pad, TheFirstReleaseSwitchesToKeysHeld) {
    feed("\x1b[A", 0);
    EXPECT_EQ(now().y_value, low);
    feed("\x1b[1;1:3A", 3'000);
    EXPECT_EQ(controls_.scheme(), KeyScheme::held);
    EXPECT_EQ(now(), PadState{});
    feed("\x1b[A", 4'000);
    EXPECT_EQ(at(9'000).y_value, low);
}

TEST_F(Pad, HeldKeysPullTheStickTheLastPressedOneWinning) {
    feed("\x1b[?11u", 0);
    struct Step {
        const char* bytes;
        std::int16_t x;
        std::int16_t y;
    };
    const Step steps[] = {
        {"\x1b[C", high, 0},          // Right
        {"\x1b[A", high, low},        // and Up: upper right
        {"\x1b[1;1:3C", 0, low},      // Right up
        {"\x1b[97u", low, low},       // A (left)
        {"\x1b[100u", high, low},     // D (right) wins over A
        {"\x1b[100;1:3u", low, low},  // D up: A pulls again
        {"\x1b[1;1:3A\x1b[97;1:3u", 0, 0},
        {"\x1b[6~", high, high},  // Page Down: lower right, for calibrating
        {"\x1b[6;1:3~", 0, 0},
        {"\x1b[57406u", low, low},  // the keypad's 7 (Home) with its own code
        {"\x1b[57406;1:3u", 0, 0},
        {"\x1b[D\x1b[100u", high, 0},  // Left and D: two keys, each with its release
        {"\x1b[1;1:3D", high, 0},
        {"\x1b[100;1:3u", 0, 0},
    };
    int when = 0;
    for (const Step& step : steps) {
        when += 2'000;
        feed(step.bytes, when);
        EXPECT_EQ(now().x_value, step.x) << testing::PrintToString(std::string(step.bytes));
        EXPECT_EQ(now().y_value, step.y) << testing::PrintToString(std::string(step.bytes));
    }
}

TEST_F(Pad, FireButtonsAreDownWhileTheirKeysAre) {
    feed("\x1b[?11u", 0);
    feed("\x1b[32u", 100);  // Space
    EXPECT_TRUE(at(8'000).fire_1);
    EXPECT_FALSE(at(8'000).fire_2);
    feed("\x1b[13u", 200);  // Enter
    feed("\x1b[32;1:3u", 8'000);
    EXPECT_FALSE(now().fire_1);
    EXPECT_TRUE(now().fire_2);
    feed("\x1b[98u", 8'100);  // B: both, until it comes up
    feed("\x1b[13;1:3u", 8'200);
    EXPECT_TRUE(at(9'000).fire_1 && at(9'000).fire_2);
    feed("\x1b[98;1:3u", 9'000);
    EXPECT_EQ(now(), PadState{});
    EXPECT_EQ(controls_.next_release(now_), std::nullopt);
}

TEST_F(Pad, AFirePressLastsWhatThePersonDidAndATapLongEnoughToBeSeen) {
    // Without release reports: a tap of 150 ms, over long before the next key.
    feed(" ", 1'000);
    EXPECT_TRUE(at(1'149).fire_1);
    EXPECT_FALSE(at(1'150).fire_1);
    EXPECT_EQ(controls_.next_release(now_), milliseconds{1'150});
    // With them: while the key is held, and a tap's length at the least.
    feed("\x1b[?11u", 2'000);
    feed("\x1b[32u\x1b[32;1:3u", 3'000);  // let go of within a poll's time
    EXPECT_TRUE(at(3'149).fire_1);
    EXPECT_FALSE(at(3'150).fire_1);
    feed("\x1b[107u", 4'000);  // K held, its repeats no longer than itself
    feed("\x1b[107;1:2u", 4'500);
    EXPECT_TRUE(at(4'900).fire_2);
    feed("\x1b[107;1:3u", 4'900);
    EXPECT_EQ(now(), PadState{});
}

TEST_F(Pad, StepKeysAskForStepsAndLeaveTheStickAsItIs) {
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "keys held" : "latched");
        const int start = held ? 10'000 : 0;
        if (held) {
            feed("\x1b[?11u", start);
        }
        feed("\x1b[C", start + 100);              // the stick pushed right, by either scheme
        feed("\x1b[1;2A\x1b[1;2A", start + 200);  // Shift+Up and its repeat
        feed(held ? "\x1b[1;2:3A\x1b[1;2:1D" : "\x1b[1;2D", start + 300);
        EXPECT_EQ(controls_.take_steps(),
                  (std::vector<Key>{Key::step_up, Key::step_up, Key::step_left}));
        EXPECT_EQ(controls_.take_steps(), std::vector<Key>{});
        EXPECT_EQ(at(start + 400), (PadState{.x_value = high}));
        feed("c", start + 500);
        if (held) {
            feed("\x1b[1;1:3C", start + 600);
        }
    }
    EXPECT_EQ(stepped(PadState{.x_value = high, .fire_1 = true}, Key::step_up),
              (PadState{.x_value = high, .y_value = low, .fire_1 = true}));
    EXPECT_EQ(stepped(PadState{.x_value = high}, Key::step_left), (PadState{.x_value = low}));
}

TEST_F(Pad, AKeyWhoseReleaseGotLostComesUpWithItsNextReleaseOrTheCentreKey) {
    feed("\x1b[?11u", 0);
    feed("\x1b[C", 100);
    EXPECT_EQ(at(60'000).x_value, high);  // nothing comes up by itself
    feed("\x1b[C", 60'000);               // pressed again: the release before was lost
    feed("\x1b[1;1:3C", 60'500);
    EXPECT_EQ(now(), PadState{});

    feed("\x1b[1;1:2B", 61'000);  // a repeat whose press was lost holds the key too
    EXPECT_EQ(now().y_value, high);
    feed("\x1b[32u", 61'100);
    feed("\x1b[99u", 62'000);  // C: the stick back to the centre, the button stays down
    EXPECT_EQ(now().y_value, 0);
    EXPECT_TRUE(now().fire_1);
    feed("\x1b[99;1:3u\x1b[1;1:3B", 63'000);  // a late release of a key let go of: nothing
    EXPECT_EQ(now().y_value, 0);
}

TEST_F(Pad, QuitCtrlCAndSuspendActOnThePressNotOnTheRelease) {
    feed("\x1b[?11u", 0);
    EXPECT_EQ(feed("\x1b[113u", 10), std::vector<Command>{Command::quit});  // q
    EXPECT_EQ(feed("\x1b[113;1:3u", 20), std::vector<Command>{});           // q up
    EXPECT_EQ(feed("\x1b[99;5u\x1b[99;5:3u", 30), std::vector<Command>{Command::quit});
    EXPECT_EQ(feed("\x1b[122;5u\x1b[122;5:3u", 40), std::vector<Command>{Command::suspend});
    EXPECT_EQ(feed("\x1b[92;5u\x1b[92;5:3u", 45), std::vector<Command>{Command::quit_by_signal});
    EXPECT_EQ(feed("\x03", 50), std::vector<Command>{Command::quit});  // as a byte still
    EXPECT_EQ(now(), PadState{});
}

TEST_F(Pad, AKeyInTheOldFormWhileKeysAreHeldPressesAndComesUpByItself) {
    feed("\x1b[?3u", 0);  // event types, but text keys not as escape codes
    feed(" d", 100);
    EXPECT_TRUE(now().fire_1);
    EXPECT_EQ(now().x_value, high);
    ASSERT_TRUE(controls_.next_release(now_).has_value());
    EXPECT_EQ(at(1'000), PadState{});
    // A held arrow wins over a tapped key on the same axis.
    feed("\x1b[D", 2'000);
    feed("d", 2'100);
    EXPECT_EQ(now().x_value, low);
}

}  // namespace
}  // namespace joypad
