// joypad's keys turned into the pad's state, by the scheme the terminal allows. At first,
// and for good on a terminal that reports no key releases, the latch (StickLatch): a push
// stays until C or its opposite. Once the terminal says it reports releases (its answer
// to the session's question, or simply the first release that arrives), keys act while
// they are held (HeldKeys); a key that still comes in the old form, as a plain character,
// presses and comes up by itself as HoldTracker times it, since no release follows it.
//
// A fire button's press never outlasts what the person did. Without release reports a
// press is a tap of HoldTimes::button_press (150 ms: the shortest press joydemo's 55 ms
// button poll surely sees), kept down only while the key's repeats come. With them the
// button is down while its key is held, and for a tap's length at the least, so that a
// key let go of within a poll's time is seen all the same.
//
// A step key (Shift with a cursor key) changes nothing that lasts: each press or repeat
// asks for one step, which the program sends as a push of one sample (StepPulse) around
// the state as it is.
#pragma once

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "common/terminal/input_tokenizer.h"
#include "joypad/held_keys.h"
#include "joypad/hold_tracker.h"
#include "joypad/stick_latch.h"

namespace joypad {

enum class KeyScheme {
    latched,
    held,
};

// What the program has to do about a key beyond the pad's state.
enum class Command {
    none,
    quit,
    suspend,
    quit_by_signal,
};

class PadControls {
  public:
    using Time = std::chrono::milliseconds;

    explicit PadControls(LatchTimes times) : times_(times), latch_(times), taps_(times.buttons) {}

    Command take(const terminal::Token& token, Time now);
    PadState state(Time now) const;
    // The next moment at which something comes up by itself, if anything will.
    std::optional<Time> next_release(Time now) const;
    KeyScheme scheme() const { return scheme_; }
    // The steps asked for since the last call, in order (Key::step_up and the like).
    std::vector<Key> take_steps() { return std::exchange(steps_, {}); }

  private:
    void hold_keys_from_now_on();

    LatchTimes times_;
    KeyScheme scheme_ = KeyScheme::latched;
    StickLatch latch_;
    HeldKeys held_;
    HoldTracker taps_;
    std::vector<Key> steps_;
};

// `around` pushed one step the way of `step` (a step key): that axis at its extreme.
PadState stepped(const PadState& around, Key step);

}  // namespace joypad
