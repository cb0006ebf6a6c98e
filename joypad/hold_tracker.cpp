/*
 * Stores for each control the time at which its hold ends, and compares it with the `now` that the
 * caller passes in. Nothing has to run when a hold expires: its time stays stored and simply stops
 * counting. `press` sets or extends these times, while `state` and `next_release` only read them,
 * so all calls must take `now` from the same clock.
 */
#include "joypad/hold_tracker.h"

#include <algorithm>

namespace joypad {

void HoldTracker::press(Key key, Time now) {
    switch (key) {
        case Key::left:
            // Without this, a right hold still running would hide the new press, because `state`
            // asks for right before left.
            let_go(Control::right);
            hold(Control::left, now);
            break;
        case Key::right:
            let_go(Control::left);
            hold(Control::right, now);
            break;
        case Key::up:
            let_go(Control::down);
            hold(Control::up, now);
            break;
        case Key::down:
            let_go(Control::up);
            hold(Control::down, now);
            break;
        case Key::up_left:
            // Pressed as two single directions, so that each axis also lets go of its own
            // opposite.
            press(Key::up, now);
            press(Key::left, now);
            break;
        case Key::up_right:
            press(Key::up, now);
            press(Key::right, now);
            break;
        case Key::down_left:
            press(Key::down, now);
            press(Key::left, now);
            break;
        case Key::down_right:
            press(Key::down, now);
            press(Key::right, now);
            break;
        case Key::fire_1:
            hold(Control::fire_1, now);
            break;
        case Key::fire_2:
            hold(Control::fire_2, now);
            break;
        case Key::both_fires:
            hold(Control::fire_1, now);
            hold(Control::fire_2, now);
            break;
        case Key::step_up:
        case Key::step_down:
        case Key::step_left:
        case Key::step_right:
        case Key::centre:
        case Key::quit:
        case Key::suspend:
        case Key::quit_by_signal:
            break;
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
        // Expired times are still stored and must be skipped. With ends at 650, 900 and 1100 and
        // `now` at 700, the result is 900. A hold that ends exactly at `now` is left out, just as
        // `held` no longer counts it.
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
        // The later time wins, so an early repeat cannot cut the first hold short. With the
        // default times an arrow pressed at 0 holds until 700; a repeat at 500 would give only 650
        // and leaves it at 700, and one at 600 extends it to 750.
        until = std::max(*until, now + times_.repeat_hold);
    } else {
        // Reached by a first press and by a repeat that comes after the hold ran out. With the
        // default times, fire pressed at 0 is up from 150; a first repeat at 500 presses it anew
        // until 650, and one at 530 extends that to 680.
        const bool button = control == Control::fire_1 || control == Control::fire_2;
        until = now + (button ? times_.button_press : times_.first_hold);
    }
}

bool HoldTracker::held(Control control, Time now) const {
    const auto& until = held_until_[index(control)];
    return until && now < *until;
}

}  // namespace joypad
