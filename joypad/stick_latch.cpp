/*
 * Turns key presses into a stick position and two fire buttons, with the time passed in by the
 * caller. press changes the latched axes, the buttons and the corner's progress. state only reads
 * them, so a finished corner already reads as centred before the next press clears it.
 */
#include "joypad/stick_latch.h"

namespace joypad {

void StickLatch::press(Key key, Time now) {
    // Must come before buttons_.press, which could give next_release a time again and so revive
    // the finished corner.
    if (corner_over(now)) {
        centre();
    }
    const KeyPull pull = pull_of(key);
    if (pull.x != 0 && pull.y != 0) {
        hold_corner(pull.x, pull.y);
    } else if (pull.x != 0) {
        step(x_, pull.x, now);
    } else if (pull.y != 0) {
        step(y_, pull.y, now);
    }
    if (pull.presses()) {
        buttons_.press(key, now);
        if (corner_ == Corner::held) {
            corner_ = Corner::pressed;
        }
    }
    if (key == Key::centre) {
        centre();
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
    const bool repeat = last && now - *last < times_.repeat_gap;
    // Noted for repeats too, so the gap runs from the latest one.
    last = now;
    if (repeat) {
        return;
    }
    axis.position = axis.position == -towards ? 0 : towards;
}

}  // namespace joypad
