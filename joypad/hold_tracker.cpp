/*
 * Stores for each control the moment its hold runs out. No timer ends a hold: state() and
 * next_release() compare the stored moments with the `now` they are given, so the calls must share
 * one clock that goes forward.
 */
#include "joypad/hold_tracker.h"

#include <algorithm>

namespace joypad {

void HoldTracker::press(Key key, Time now) {
    const KeyPull pull = pull_of(key);
    // A push one way lets go of the opposite one.
    if (pull.y != 0) {
        // Without this, state() would go on reporting down or right after a press the other way,
        // as it asks for those first.
        let_go(pull.y < 0 ? Control::down : Control::up);
        hold(pull.y < 0 ? Control::up : Control::down, now);
    }
    if (pull.x != 0) {
        let_go(pull.x < 0 ? Control::right : Control::left);
        hold(pull.x < 0 ? Control::left : Control::right, now);
    }
    if (pull.fire_1) {
        hold(Control::fire_1, now);
    }
    if (pull.fire_2) {
        hold(Control::fire_2, now);
    }
}

PadState HoldTracker::state(Time now) const {
    const auto axis = [&](Control low, Control high) -> std::int16_t {
        if (held(high, now)) {
            return axis_extreme;
        }
        if (held(low, now)) {
            return static_cast<std::int16_t>(-axis_extreme);
        }
        return 0;
    };
    return {.x_value = axis(Control::left, Control::right),
            .y_value = axis(Control::up, Control::down),
            .fire_1 = held(Control::fire_1, now),
            .fire_2 = held(Control::fire_2, now)};
}

std::optional<HoldTracker::Time> HoldTracker::next_release(Time now) const {
    std::optional<Time> earliest;
    for (const auto& until : held_until_) {
        // Holds that ran out stay stored and are skipped here. At its very moment a hold is over,
        // as in held().
        if (until && *until > now && (!earliest || *until < *earliest)) {
            earliest = until;
        }
    }
    return earliest;
}

void HoldTracker::hold(Control control, Time now) {
    auto& until = held_until_[index(control)];
    // held(control, now), spelt out where the value is taken.
    if (until && now < *until) {
        // With the default times, a press at 0 holds until 700; a repeat at 250 would give 400 and
        // changes nothing, one at 660 moves the end to 810.
        until = std::max(*until, now + times_.repeat_hold);
    } else {
        const bool button = control == Control::fire_1 || control == Control::fire_2;
        until = now + (button ? times_.button_press : times_.first_hold);
    }
}

bool HoldTracker::held(Control control, Time now) const {
    const auto& until = held_until_[index(control)];
    return until && now < *until;
}

}  // namespace joypad
