// One record of the Linux joystick interface (struct js_event), as joypad writes it.
#pragma once

#include <array>
#include <cstdint>

#include <linux/joystick.h>

namespace joypad {

enum class EventKind : std::uint8_t {
    button = JS_EVENT_BUTTON,
    axis = JS_EVENT_AXIS,
};

struct StickEvent {
    // Milliseconds on the writer's clock; wraps at 2^32 as the kernel's does.
    std::uint32_t time_ms = 0;
    std::int16_t value = 0;
    EventKind kind = EventKind::axis;
    // Marks the records that describe the state as found on opening the device.
    bool initial = false;
    std::uint8_t number = 0;
};

inline constexpr std::size_t event_record_bytes = sizeof(js_event);
static_assert(event_record_bytes == 8, "the kernel's record is 8 bytes");

using EventRecord = std::array<unsigned char, event_record_bytes>;

// The record in the host's byte order, field for field as <linux/joystick.h> lays it out.
EventRecord encode_event(const StickEvent& event);

}  // namespace joypad
