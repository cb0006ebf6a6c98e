/*
 * Keeps the keys that are down in a list and works out the pad's state from it afresh on each
 * call, so nothing has to be undone when a key comes up. `pull_of` alone decides what a key does,
 * and the other code asks it instead of testing for single keys.
 */
#include "joypad/held_keys.h"

#include <algorithm>

namespace joypad {
namespace {

// On each axis -1 is left or up, 1 is right or down, and 0 leaves the axis to other keys.
struct Pull {
    int x = 0;
    int y = 0;
    bool fire_1 = false;
    bool fire_2 = false;
};

Pull pull_of(Key key) {
    switch (key) {
        case Key::up:
            return {.y = -1};
        case Key::down:
            return {.y = 1};
        case Key::left:
            return {.x = -1};
        case Key::right:
            return {.x = 1};
        case Key::up_left:
            return {.x = -1, .y = -1};
        case Key::up_right:
            return {.x = 1, .y = -1};
        case Key::down_left:
            return {.x = -1, .y = 1};
        case Key::down_right:
            return {.x = 1, .y = 1};
        case Key::fire_1:
            return {.fire_1 = true};
        case Key::fire_2:
            return {.fire_2 = true};
        case Key::both_fires:
            return {.fire_1 = true, .fire_2 = true};
        case Key::step_up:
        case Key::step_down:
        case Key::step_left:
        case Key::step_right:
        case Key::centre:
        case Key::quit:
        case Key::suspend:
        case Key::quit_by_signal:
            return {};
    }
    return {};
}

std::int16_t axis_value(int direction) {
    return static_cast<std::int16_t>(direction * axis_extreme);
}

}  // namespace

void HeldKeys::press(std::uint64_t identity, Key key) {
    // Keeps one entry for each identity and moves a repeated key to the end, where it counts as
    // the latest.
    release(identity);
    const Pull pull = pull_of(key);
    if (pull.x == 0 && pull.y == 0 && !pull.fire_1 && !pull.fire_2) {
        return;
    }
    // A repeat has already lost its old entry above, so it never pushes out another key; only a
    // seventeenth key does.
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
        const Pull pull = pull_of(held.key);
        return pull.x != 0 || pull.y != 0;
    });
}

PadState HeldKeys::state() const {
    PadState state;
    bool x_set = false;
    bool y_set = false;
    // Runs from the latest key to the earliest, and the first one that pulls an axis settles it.
    // With left held and then up_right, x goes right and y up; once up_right is released, left
    // pulls x again. Buttons are combined from all keys, so their order does not matter.
    for (auto held = held_.rbegin(); held != held_.rend(); ++held) {
        const Pull pull = pull_of(held->key);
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
