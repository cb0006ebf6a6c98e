// A gamepad axis as the program reads it: the Gamepad API's value from -1 to 1 given as
// the game port reading that the Linux joystick path gives for the same push.
#pragma once

#include <cmath>
#include <cstdint>

namespace joydemo::web {

// The Linux path scales an event device's range to joydev's -32767..32767 and takes
// 128 + value / 256 of that (JsEventDecoder::reading): 1 at one extreme, 128 in the
// middle, 255 at the other. The browser has already scaled the device's range to -1..1,
// so only the second half is left to do, on the same integers.
inline std::uint8_t axis_reading(double value) {
    constexpr double joydev_extreme = 32767.0;
    // A pad that reports no number for an axis leaves it in the middle.
    if (std::isnan(value)) {
        return 128;
    }
    const double clamped = value < -1.0 ? -1.0 : (value > 1.0 ? 1.0 : value);
    const long joydev_value = std::lround(clamped * joydev_extreme);
    return static_cast<std::uint8_t>(128 + joydev_value / 256);
}

}  // namespace joydemo::web
