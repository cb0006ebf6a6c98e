// joypad's keys, and which key each token of the terminal's input stands for: one table
// for characters, one for escape sequences.
#pragma once

#include <cstdint>
#include <optional>

#include "common/terminal/input_tokenizer.h"

namespace joypad {

enum class Key {
    up,
    down,
    left,
    right,
    // The corners, for calibrating: Home, Page Up, End and Page Down, as on the numeric
    // keypad (7, 9, 1 and 3 there).
    up_left,
    up_right,
    down_left,
    down_right,
    // One step of the stick that way, with the stick as it is around it: the cursor keys
    // with Shift, for moving joydemo's figure by single cells (see StepPulse).
    step_up,
    step_down,
    step_left,
    step_right,
    // Both axes back to the middle: C, or 5 in the middle of the numeric keypad.
    centre,
    fire_1,
    fire_2,
    both_fires,
    quit,
    // Ctrl+Z and Ctrl+\\ where the terminal reports them as keys, not as the stop and the
    // quit signal.
    suspend,
    quit_by_signal,
};

// What a key does to the stick while it is held: which way it pushes each axis (-1, 0 or
// 1; y grows downwards, as joydemo's rows do) and which fire buttons it presses. The one
// table of it, for every way joypad plays keys (held, latched, timed); steps, the centre
// and the keys that end or stop joypad push nothing.
struct KeyPull {
    int x = 0;
    int y = 0;
    bool fire_1 = false;
    bool fire_2 = false;

    bool moves_the_stick() const { return x != 0 || y != 0; }
    bool presses() const { return fire_1 || fire_2; }
};

constexpr KeyPull pull_of(Key key) {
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

// The key `token` stands for, or nothing for a token that means nothing to joypad.
// Cursor keys, Home, End, Page Up and Page Down count in both CSI and SS3 form and with
// modifiers; Alt with a key is the key, Shift with a cursor key is its step (rxvt's
// CSI a to d too). So are the key reports of the kitty keyboard
// protocol (CSI code ; modifiers : event u), with the numeric keypad's own codes; there
// Ctrl+C and Ctrl+D quit, Ctrl+Z suspends and Ctrl+\\ quits by signal; other Ctrl keys mean
// nothing, as a terminal without the protocol has it.
std::optional<Key> key_for(const terminal::Token& token);

// Which key of the keyboard `token` reports, the same for its press, repeats and release,
// and different for two keys of the same meaning (D and Right), so that each is let go of
// by its own release.
std::uint64_t key_identity(const terminal::Token& token);

}  // namespace joypad
