// What the virtual joystick sends: two axes and two fire buttons.
#pragma once

#include <array>
#include <cstdint>

#include "joypad/stick_event.h"

namespace joypad {

// The kernel's range for an axis; 0 is the centre.
inline constexpr std::int16_t axis_extreme = 32767;

inline constexpr std::uint8_t x_axis_number = 0;
inline constexpr std::uint8_t y_axis_number = 1;
inline constexpr std::uint8_t fire_1_number = 0;
inline constexpr std::uint8_t fire_2_number = 1;

struct PadState {
    std::int16_t x_value = 0;
    std::int16_t y_value = 0;
    bool fire_1 = false;
    bool fire_2 = false;
    friend bool operator==(const PadState&, const PadState&) = default;
};

// The reading a program that scales the kernel's value to the old 0..255 interface gets:
// 1 at one extreme, 128 in the centre, 255 at the other.
constexpr int old_interface_reading(std::int16_t value) {
    return 128 + value / 256;
}

using Snapshot = std::array<EventRecord, 4>;

// The four records that give the whole state (X, Y, fire 1, fire 2), so that a reader
// that sees only these knows everything.
Snapshot encode_snapshot(const PadState& state, std::uint32_t time_ms, bool initial);

}  // namespace joypad
