// joypad's keys played in order, each lasting until joydemo has taken it, so that keys
// typed in one burst (a fast typist, tmux send-keys) give what the same keys give slowly.
//
// What joydemo must see, and when it looks (joydemo/facilities/facilities.cpp): it reads
// its device at each sample, one bound's lot at a time, and its button poll (once a tick,
// 55 ms) goes with a sample. So a play, one state or one step written into the FIFO,
// lasts until the FIFO has run empty (the reader took it); one that changes a button lasts
// `button_seen` longer, until a poll surely looked; a step (stick_fifo.h's StepPulse)
// until both its lots are taken, one pass each. The next key waits for the play to end;
// the status line shows how many wait.
//
// A terminal without release reports sends a held key's repeats as the same key again,
// which the controls take as the key still held (hold_tracker.h). Terminals repeat every
// 20 to 100 ms, faster than a person presses a key twice, while a burst's keys come
// together: the same key again within that span is a repeat and goes to the controls at
// once, where it extends the hold, or adds a step only while none waits, so that a held
// step key moves the figure at the reader's pace and stops soon after it is let go.
//
// Nobody reading: keys go to the controls at once and the state replaces what waits in
// the FIFO, for the next reader to find; steps are for a figure on a screen and are
// dropped.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>

#include "common/terminal/input_tokenizer.h"
#include "joypad/key_bindings.h"
#include "joypad/pad_controls.h"
#include "joypad/pad_state.h"

namespace joypad {

struct PacingTimes {
    // From the reader's taking of a state that changed a button: a tick (55 ms) until its
    // poll, a pass of up to 100 ms whose poll comes with its sample, and a late wake-up on
    // either side.
    std::chrono::milliseconds button_seen{150};
    // The span in which the same key again is a held key's repeat: from the fastest
    // repeat terminals are set to, below which a burst's keys come, to the slowest.
    std::chrono::milliseconds repeat_gap{20};
    std::chrono::milliseconds longest_repeat_gap{100};
};

// What is to be written into the FIFO now.
struct Play {
    // The state the keys ask for.
    std::optional<PadState> state;
    // A step: `pushed` for one pass around the state sent (`rest`).
    std::optional<PadState> pushed;
    PadState rest;
};

class PacedControls {
  public:
    using Time = std::chrono::milliseconds;

    explicit PacedControls(LatchTimes latch_times, PacingTimes times = {})
        : controls_(latch_times), times_(times) {}

    // A token as the terminal sent it at `now`: a command (quit, suspend) acts at once,
    // a key waits its turn.
    Command take(const terminal::Token& token, Time now);
    // The play to write now, once the last one is over: `reading` whether anyone reads
    // the FIFO, `unread` whether what was written last still waits in it.
    Play next_play(Time now, bool reading, bool unread);
    // When to look again without a wake: a hold or a button's time running out.
    std::optional<Time> next_look(Time now) const;

    // Keys and steps that wait for the plays before them.
    std::size_t keys_waiting() const { return keys_.size() + steps_.size(); }
    KeyScheme scheme() const { return controls_.scheme(); }
    // The state the keys taken so far ask for.
    PadState state(Time now) const { return controls_.state(now); }

  private:
    enum class Playing { nothing, state, step };
    void feed(const terminal::Token& token, Time now);
    void queue_steps(bool repeated);
    bool play_over(Time now, bool reading, bool unread);

    PadControls controls_;
    PacingTimes times_;
    std::deque<terminal::Token> keys_;
    std::deque<Key> steps_;
    std::optional<terminal::Token> last_key_;
    Time last_key_at_{0};
    // The play under way: what it is, whether it changed a button, when it was taken.
    Playing playing_ = Playing::nothing;
    bool play_changed_buttons_ = false;
    std::optional<Time> taken_at_;
    PadState sent_;
};

}  // namespace joypad
