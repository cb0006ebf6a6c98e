/*
 * Keeps the held keys in the order of their presses and works the stick out afresh from that list
 * at each state(). Letting a key go therefore needs no undoing: an earlier key still in the list
 * simply counts again.
 */
#include "joypad/held_keys.h"

#include <algorithm>

namespace joypad {
namespace {

std::int16_t axis_value(int direction) {
    return static_cast<std::int16_t>(direction * axis_extreme);
}

}  // namespace

void HeldKeys::press(std::uint64_t identity, Key key) {
    // Each identity stays in the list once, and a repeat moves its key to the end, making it the
    // latest.
    release(identity);
    const KeyPull pull = pull_of(key);
    if (!pull.moves_the_stick() && !pull.presses()) {
        return;
    }
    if (held_.size() == capacity) {
        held_.erase(held_.begin());
    }
    held_.push_back({identity, key});
}

void HeldKeys::release(std::uint64_t identity) {
    std::erase_if(held_, [&](const Held& held) { return held.identity == identity; });
}

void HeldKeys::centre() {
    std::erase_if(held_, [](const Held& held) {
        const KeyPull pull = pull_of(held.key);
        return pull.moves_the_stick();
    });
}

PadState HeldKeys::state() const {
    PadState state;
    bool x_set = false;
    bool y_set = false;
    // Newest first: with left held and then right, right sets x and left is passed over. Buttons
    // are gathered from all the keys.
    for (auto held = held_.rbegin(); held != held_.rend(); ++held) {
        const KeyPull pull = pull_of(held->key);
        if (!x_set && pull.x != 0) {
            state.x_value = axis_value(pull.x);
            x_set = true;
        }
        if (!y_set && pull.y != 0) {
            state.y_value = axis_value(pull.y);
            y_set = true;
        }
        state.fire_1 = state.fire_1 || pull.fire_1;
        state.fire_2 = state.fire_2 || pull.fire_2;
    }
    return state;
}

}  // namespace joypad
