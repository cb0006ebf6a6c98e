/*
 * Turns a pad state into the four records that describe it in full, one for each axis and button.
 */
#include "joypad/pad_state.h"

namespace joypad {

// All four records carry the same time, so a replay that groups records by time sends them as one
// batch.
Snapshot encode_snapshot(const PadState& state, std::uint32_t time_ms, bool initial) {
    const auto button = [&](bool down, std::uint8_t number) {
        return encode_event({.time_ms = time_ms,
                             .value = static_cast<std::int16_t>(down ? 1 : 0),
                             .kind = EventKind::button,
                             .initial = initial,
                             .number = number});
    };
    const auto axis = [&](std::int16_t value, std::uint8_t number) {
        return encode_event({.time_ms = time_ms,
                             .value = value,
                             .kind = EventKind::axis,
                             .initial = initial,
                             .number = number});
    };
    // Axes and buttons are numbered separately: X and fire 1 are both number 0, and only the kind
    // tells them apart.
    return {axis(state.x_value, x_axis_number), axis(state.y_value, y_axis_number),
            button(state.fire_1, fire_1_number), button(state.fire_2, fire_2_number)};
}

}  // namespace joypad
