/*
 * Rebuilds joystick state from a byte stream that may be cut anywhere. feed gathers bytes in
 * partial_, which keeps an unfinished record for the next call. Each full record goes to apply,
 * which sets at most one axis or button.
 */
#include "joydemo/linux/js_event_decoder.h"

#include <cstring>

#include <linux/joystick.h>

namespace joydemo {

static_assert(sizeof(js_event) == JsEventDecoder::record_size);

std::size_t JsEventDecoder::feed(std::string_view bytes, JoystickState& state) {
    std::size_t records = 0;
    for (const char byte : bytes) {
        partial_[partial_length_++] = static_cast<unsigned char>(byte);
        if (partial_length_ == record_size) {
            apply(partial_, state);
            partial_length_ = 0;
            ++records;
        }
    }
    return records;
}

void JsEventDecoder::apply(const std::array<unsigned char, record_size>& record,
                           JoystickState& state) {
    js_event event{};
    std::memcpy(&event, record.data(), record_size);
    // Records of the starting state carry JS_EVENT_INIT; with it masked off, 0x81 becomes 0x01 and
    // counts as a button like any other.
    const auto type = static_cast<std::uint8_t>(event.type & ~JS_EVENT_INIT);
    const std::size_t number = event.number;
    if (type == JS_EVENT_AXIS && number < state.axes.size()) {
        state.axes[number] = reading(event.value);
    } else if (type == JS_EVENT_BUTTON && number < state.buttons.size()) {
        state.buttons[number] = event.value != 0;
    }
}

}  // namespace joydemo
