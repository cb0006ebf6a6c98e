// A terminal reports no key releases, only presses and, while a key stays down, its
// repeats. HoldTracker turns them back into held controls: a push of the stick holds for
// `first_hold`, long enough to bridge the terminal's delay before the first repeat (250
// to 660 ms on common systems); each later press or repeat while held extends the hold to
// at least `repeat_hold` from then, a little longer than the gap between two repeats. So
// a control returns to rest shortly after its key is let go.
//
// A fire button's press never outlasts what the person did: without a release to go by,
// a tap is a press of `button_press`, the shortest that a reader surely sees. joydemo
// looks at the buttons once per tick of the PC's clock (18.2 a second, 55 ms), so a press
// must span a tick boundary; 150 ms spans two at any phase, with room for a late wake-up
// on either side, and is over long before a person's next key. Above all it is over when
// joydemo asks for the next press: the press that ends a calibration in "Fehler!" is
// followed by the beep's wait of at least 8 ticks (440 ms) before the prompt asks again,
// and a press still down then would confirm that prompt at once (the PC's rule). A held
// key's repeats keep the button down from its first repeat on.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>

#include "joypad/key_bindings.h"
#include "joypad/pad_state.h"

namespace joypad {

struct HoldTimes {
    std::chrono::milliseconds first_hold{700};
    std::chrono::milliseconds repeat_hold{150};
    std::chrono::milliseconds button_press{150};
};

class HoldTracker {
  public:
    using Time = std::chrono::milliseconds;

    explicit HoldTracker(HoldTimes times) : times_(times) {}

    // A direction key also lets go of the opposite direction at once, so that the stick
    // swings over without waiting for the other hold to run out. Key::quit holds nothing.
    void press(Key key, Time now);
    PadState state(Time now) const;
    // The next moment at which a hold runs out by itself, if anything is held.
    std::optional<Time> next_release(Time now) const;

  private:
    enum class Control : std::size_t { left, right, up, down, fire_1, fire_2, count };
    void hold(Control control, Time now);
    void let_go(Control control) { held_until_[index(control)].reset(); }
    bool held(Control control, Time now) const;
    static constexpr std::size_t index(Control control) {
        return static_cast<std::size_t>(control);
    }

    HoldTimes times_;
    std::array<std::optional<Time>, static_cast<std::size_t>(Control::count)> held_until_{};
};

}  // namespace joypad
