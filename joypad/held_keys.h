// The stick for a terminal that reports key releases: a key acts while it is held. An
// arrow pushes the stick while it is down and lets the axis back to the centre when it
// comes up; a corner key pushes both axes; a fire key holds its button down. Where two
// held keys pull one axis different ways, the one pressed last wins, and when it comes
// up the other one pulls again, as on a joystick's keyboard emulation.
//
// A release can get lost (the terminal lost the focus while the key was down): the key
// then stays held until its next release, or, for the stick, until the centre key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "joypad/key_bindings.h"
#include "joypad/pad_state.h"

namespace joypad {

class HeldKeys {
  public:
    // More keys than hands can hold; beyond it the earliest is let go of, so that a flood
    // of presses without releases cannot grow without end.
    static constexpr std::size_t capacity = 16;

    // A press, or a repeat (which counts as a press of a key whose press was missed).
    // `identity` tells the keys of the keyboard apart (key_identity).
    void press(std::uint64_t identity, Key key);
    void release(std::uint64_t identity);
    // Lets go of every key that pushes the stick; the buttons stay as they are.
    void centre();
    PadState state() const;

  private:
    struct Held {
        std::uint64_t identity;
        Key key;
    };
    // In the order they went down, the latest last.
    std::vector<Held> held_;
};

}  // namespace joypad
