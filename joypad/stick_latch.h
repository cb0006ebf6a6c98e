// The stick for a terminal that reports no key releases. A direction key latches the
// stick at that extreme of its axis, and it stays there at any pace, however long a
// person takes to find the next key, until the opposite key brings that axis back to
// the centre. A corner key is for joydemo's calibration, which reads the stick when a
// button goes down: it holds both axes in that corner until the next button press has
// come up again, then the stick is back in the centre, so that the figure stands still
// when the calibration is over. The fire buttons press and come up by themselves, as
// HoldTracker times them.
//
// Holding a key repeats it. A press of the same key that follows the one before within
// `repeat_gap` is taken as such a repeat and changes nothing, so holding the opposite
// key a little long centres the stick and does not push it through to the other side.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "joypad/hold_tracker.h"
#include "joypad/key_bindings.h"
#include "joypad/pad_state.h"

namespace joypad {

struct LatchTimes {
    // Longer than any terminal's delay before the first repeat (250 to 660 ms).
    std::chrono::milliseconds repeat_gap{700};
    HoldTimes buttons{};
};

class StickLatch {
  public:
    using Time = std::chrono::milliseconds;

    explicit StickLatch(LatchTimes times) : times_(times), buttons_(times.buttons) {}

    void press(Key key, Time now);
    // Both axes back to the centre at once.
    void centre() {
        x_.position = y_.position = 0;
        corner_ = Corner::none;
    }
    PadState state(Time now) const;
    // The next moment at which a button comes up by itself, if one is down.
    std::optional<Time> next_release(Time now) const { return buttons_.next_release(now); }

  private:
    struct Axis {
        // -1, 0 or 1.
        int position = 0;
        // When the key towards each end (low, high) was last pressed or repeated.
        std::array<std::optional<Time>, 2> last_press{};
    };
    // A corner is held until a button press that began while it was held is over.
    enum class Corner { none, held, pressed };
    void step(Axis& axis, int towards, Time now);
    void hold_corner(int x, int y);
    bool corner_over(Time now) const;
    static std::int16_t value(const Axis& axis) {
        return static_cast<std::int16_t>(axis.position * axis_extreme);
    }

    LatchTimes times_;
    Axis x_;
    Axis y_;
    Corner corner_ = Corner::none;
    HoldTracker buttons_;
};

}  // namespace joypad
