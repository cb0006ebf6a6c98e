/*
 * Turns single key presses into a stick that stays where it was put. Each axis holds -1, 0 or 1,
 * moved by arrow steps or set in pairs by a corner key. A corner lasts until a fire button pressed
 * during it is up again; state() works that out from the time, and the next press() makes it
 * final.
 */
#include "joypad/stick_latch.h"

namespace joypad {

void StickLatch::press(Key key, Time now) {
    // Has to come before the key is handled: a new fire press would make corner_over false again
    // and bring the finished corner back.
    if (corner_over(now)) {
        centre();
    }
    switch (key) {
        case Key::left:
            step(x_, -1, now);
            break;
        case Key::right:
            step(x_, 1, now);
            break;
        case Key::up:
            step(y_, -1, now);
            break;
        case Key::down:
            step(y_, 1, now);
            break;
        case Key::up_left:
            hold_corner(-1, -1);
            break;
        case Key::up_right:
            hold_corner(1, -1);
            break;
        case Key::down_left:
            hold_corner(-1, 1);
            break;
        case Key::down_right:
            hold_corner(1, 1);
            break;
        case Key::fire_1:
        case Key::fire_2:
        case Key::both_fires:
            buttons_.press(key, now);
            if (corner_ == Corner::held) {
                corner_ = Corner::pressed;
            }
            break;
        case Key::centre:
            centre();
            break;
        case Key::step_up:
        case Key::step_down:
        case Key::step_left:
        case Key::step_right:
        case Key::quit:
        case Key::suspend:
        case Key::quit_by_signal:
            break;
    }
}

PadState StickLatch::state(Time now) const {
    const PadState buttons = buttons_.state(now);
    const bool at_rest = corner_over(now);
    return {.x_value = at_rest ? std::int16_t{0} : value(x_),
            .y_value = at_rest ? std::int16_t{0} : value(y_),
            .fire_1 = buttons.fire_1,
            .fire_2 = buttons.fire_2};
}

void StickLatch::hold_corner(int x, int y) {
    x_.position = x;
    y_.position = y;
    corner_ = Corner::held;
}

bool StickLatch::corner_over(Time now) const {
    return corner_ == Corner::pressed && !buttons_.next_release(now).has_value();
}

void StickLatch::step(Axis& axis, int towards, Time now) {
    // From here on the position is an ordinary latch.
    corner_ = Corner::none;
    auto& last = axis.last_press[towards < 0 ? 0 : 1];
    // The time is renewed by repeats too. With a gap of 100 ms, presses at 0, 80 and 160 count as
    // one, though the last is 160 after the first.
    const bool repeat = last && now - *last < times_.repeat_gap;
    last = now;
    if (repeat) {
        return;
    }
    // From -1, a press to the right gives 0 and the next one 1; further ones stay at 1.
    axis.position = axis.position == -towards ? 0 : towards;
}

}  // namespace joypad
