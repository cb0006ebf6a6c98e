// What a user does with the joystick during the calibration, as script steps: hold the
// stick at a position, press fire button 1 there and let it go again.
#pragma once

#include <cstdint>

#include "joydemo/testing/scripted_joystick.h"

namespace joydemo::testing {

struct StickPoint {
    std::uint8_t x = 128;
    std::uint8_t y = 128;
};

inline constexpr StickPoint centre{128, 128};

// Each part is held for three ticks, long enough for the button poll to see it.
void script_press_and_release(ScriptedJoystick& joystick, StickPoint at);

// The stick centred for the detection, then a press and release at each calibration
// position and one more at the centre for the confirmation.
void script_calibration(ScriptedJoystick& joystick, StickPoint upper_left, StickPoint lower_right);

}  // namespace joydemo::testing
