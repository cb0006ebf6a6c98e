/*
 * Turns a StickEvent into the kernel's record by filling a zeroed js_event and copying its bytes,
 * with the initial flag or-ed into the type.
 */
#include "joypad/stick_event.h"

#include <cstring>

namespace joypad {

EventRecord encode_event(const StickEvent& event) {
    js_event raw{};
    raw.time = event.time_ms;
    raw.value = event.value;
    raw.type = static_cast<std::uint8_t>(static_cast<std::uint8_t>(event.kind) |
                                         (event.initial ? JS_EVENT_INIT : 0));
    raw.number = event.number;
    EventRecord record{};
    std::memcpy(record.data(), &raw, record.size());
    return record;
}

}  // namespace joypad
