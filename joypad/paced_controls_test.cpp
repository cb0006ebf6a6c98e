// Keys played through the pacing against a reader simulated in steps of a millisecond:
// what it takes, in order, and how long each play lasted after it took it.
#include "joypad/paced_controls.h"

#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace joypad {
namespace {

using std::chrono::milliseconds;

constexpr std::int16_t low = -axis_extreme;
constexpr std::int16_t high = axis_extreme;

// One play as the reader took it.
struct Taken {
    PadState state;
    bool step = false;
    int taken_at = 0;
    friend bool operator==(const Taken&, const Taken&) = default;
};

class Paced : public testing::Test {
  protected:
    // The tokens of `bytes`, taken by the controls at `at` ms.
    std::vector<Command> type(std::string_view bytes, int at) {
        std::vector<terminal::Token> tokens;
        tokenizer_.feed(bytes, milliseconds{at}, tokens);
        std::vector<Command> commands;
        for (const terminal::Token& token : tokens) {
            if (const Command command = controls_.take(token, milliseconds{at});
                command != Command::none) {
                commands.push_back(command);
            }
        }
        return commands;
    }
    // Runs the loop from `from` to `to` ms: each play written waits `read_delay` ms in the
    // FIFO before the reader takes it, or is taken at once while nobody reads.
    void run(int from, int to, int read_delay = 3, bool reading = true) {
        for (int now = from; now <= to; ++now) {
            if (unread_ && now >= written_at_ + read_delay) {
                unread_ = false;
            }
            const Play play = controls_.next_play(milliseconds{now}, reading, unread_);
            if (play.pushed) {
                taken_.push_back({*play.pushed, true, now + read_delay});
                taken_.push_back({play.rest, true, now + read_delay});
            } else if (play.state) {
                taken_.push_back({*play.state, false, now + read_delay});
            }
            if (play.pushed || play.state) {
                unread_ = reading;
                written_at_ = now;
            }
        }
    }
    std::vector<PadState> states() const {
        std::vector<PadState> states;
        states.reserve(taken_.size());
        for (const Taken& taken : taken_) {
            states.push_back(taken.state);
        }
        return states;
    }

    terminal::InputTokenizer tokenizer_{terminal::InputEncoding::utf8};
    PacedControls controls_{LatchTimes{}};
    std::vector<Taken> taken_;
    bool unread_ = false;
    int written_at_ = 0;
};

TEST_F(Paced, CalibrationKeysInOneBurstArePlayedAsIfTypedSlowly) {
    // Upper left, fire, lower right, fire, fire: what tmux send-keys gives at once.
    type("\x1b[H \x1b[6~  ", 0);
    EXPECT_EQ(controls_.keys_waiting(), 5u);
    run(0, 3000);
    const PadState upper_left{.x_value = low, .y_value = low};
    const PadState lower_right{.x_value = high, .y_value = high};
    PadState upper_left_fire = upper_left;
    upper_left_fire.fire_1 = true;
    PadState lower_right_fire = lower_right;
    lower_right_fire.fire_1 = true;
    // A corner holds until the press after it has come up again (stick_latch.h).
    EXPECT_EQ(states(), (std::vector<PadState>{upper_left, upper_left_fire, PadState{}, lower_right,
                                               lower_right_fire, PadState{},
                                               PadState{.fire_1 = true}, PadState{}}));
    EXPECT_EQ(controls_.keys_waiting(), 0u);
    // A button's change stands long enough after the reader took it for a tick's poll.
    PadState before{};
    for (std::size_t index = 0; index + 1 < taken_.size(); ++index) {
        if (taken_[index].state.fire_1 != before.fire_1) {
            EXPECT_GE(taken_[index + 1].taken_at - taken_[index].taken_at, 150) << index;
        }
        before = taken_[index].state;
    }
}

TEST_F(Paced, StepsInOneBurstAreEachTakenBeforeTheNextIsWritten) {
    type("\x1b[1;2C\x1b[1;2C\x1b[1;2B", 0);
    run(0, 100, 10);
    const PadState right{.x_value = high};
    const PadState down{.y_value = high};
    EXPECT_EQ(taken_, (std::vector<Taken>{{right, true, 10},
                                          {PadState{}, true, 10},
                                          {right, true, 20},
                                          {PadState{}, true, 20},
                                          {down, true, 30},
                                          {PadState{}, true, 30}}));
}

TEST_F(Paced, AHeldKeysRepeatsHoldItInsteadOfWaitingTheirTurn) {
    // Fire held: the press, then the terminal's repeats every 33 ms from 500 ms on.
    type(" ", 0);
    run(0, 499);
    for (int at = 500; at <= 1000; at += 33) {
        type(" ", at);
        // The first repeat, long after the press, is taken as a press of its own.
        EXPECT_EQ(controls_.keys_waiting(), at == 500 ? 1u : 0u) << at;
        run(at, at + 32);
    }
    // Pressed, let go by the tap's end before the first repeat, pressed again by it and
    // held down through the rest, then let go shortly after the last.
    EXPECT_EQ(states(), (std::vector<PadState>{{.fire_1 = true}, {}, {.fire_1 = true}}));
    run(1033, 1500);
    EXPECT_EQ(states().back(), PadState{});

    // A held step key steps at the reader's pace: a repeat while a step waits adds none.
    // The repeats here (every 30 ms for 300 ms) give one step each 100 ms the reader
    // takes a step, and one more that waited when the key was let go.
    // Here each step is taken 100 ms after it was written, the key repeats every 30 ms.
    taken_.clear();
    for (int at = 2000; at <= 2300; at += 30) {
        type("\x1b[1;2D", at);
        run(at, at + 29, 100);
    }
    run(2330, 3000, 100);
    std::vector<PadState> steps;
    for (int step = 0; step < 4; ++step) {
        steps.push_back({.x_value = low});
        steps.push_back({});
    }
    EXPECT_EQ(states(), steps);
}

TEST_F(Paced, WithNobodyReadingKeysGoAtOnceAndStepsAreDropped) {
    type("\x1b[C\x1b[1;2B\x1b[D ", 0);
    run(0, 10, 3, false);
    EXPECT_EQ(states(), (std::vector<PadState>{{.fire_1 = true}}));
    EXPECT_EQ(controls_.keys_waiting(), 0u);
}

TEST_F(Paced, QuitActsAtOnceWithKeysWaiting) {
    type("\x1b[C\x1b[D\x1b[C", 0);
    EXPECT_EQ(type("q", 1), std::vector<Command>{Command::quit});
    EXPECT_EQ(controls_.keys_waiting(), 3u);
}

}  // namespace
}  // namespace joypad
