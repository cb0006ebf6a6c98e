/*
 * Turns raw event records into the axis and button values of a joystick state. feed() gathers
 * bytes into whole records and hands them to apply(), which looks up the game port number of the
 * code and stores the value, axes through joydev_axis_value(). After a loss, apply() skips records
 * until the frame ends and then has take_device_state() ask the device instead. The numbering and
 * the ranges share one index, the game port number, so both must come from the same device.
 */
#include "joydemo/linux/evdev_decoder.h"

#include <algorithm>
#include <cstring>

#include "joydemo/linux/js_event_decoder.h"

namespace joydemo {
namespace {

constexpr std::int64_t largest_value = 32767;
// joydev's fixed point: the scale is a factor in units of 2^-14 over 2^29 / half range.
constexpr std::int64_t scale_numerator = std::int64_t{1} << 29;
constexpr int scale_shift = 14;
// A key's record with this value repeats a key held down; joydev passes it on as nothing.
constexpr std::int32_t key_repeat = 2;

// The bounds are symmetric, so -32768 is never returned.
std::int16_t clamped(std::int64_t value) {
    return static_cast<std::int16_t>(std::clamp(value, -largest_value, largest_value));
}

}  // namespace

// For 0..255 with flat 0, centre and span are 127 and the scale is 4227330. Raw 128 gives 4227330
// >> 14 = 258; raw 255 gives 33026, clamped to 32767; raw 0 gives -32768 after the shift rounds
// down, clamped to -32767.
std::int16_t joydev_axis_value(std::int32_t raw, const AxisInfo& range) {
    const std::int64_t minimum = range.minimum;
    const std::int64_t maximum = range.maximum;
    const std::int64_t value = raw;
    if (minimum == maximum) {
        return clamped(value);
    }
    const std::int64_t flat = range.flat;
    const std::int64_t centre = (maximum + minimum) / 2;
    const std::int64_t low = centre - flat;
    const std::int64_t high = centre + flat;
    // Taking off twice the flat makes full deflection come before the end of the range: 0..255
    // with flat 15 has span 97 and reads 32767 from raw 239 on.
    const std::int64_t span = (maximum - minimum) / 2 - 2 * flat;
    // A range such as 0..1 has span 0; the scale of 0 avoids the division and makes the axis read
    // 0 throughout.
    const std::int64_t scale = span != 0 ? scale_numerator / span : 0;
    // |scale| is at most 2^29 and the distances at most 2^34: the products fit in 64 bits.
    if (value > low) {
        return value < high ? std::int16_t{0} : clamped((scale * (value - high)) >> scale_shift);
    }
    return clamped((scale * (value - low)) >> scale_shift);
}

JoydevNumbering::JoydevNumbering(const CodeBits& axes, const CodeBits& keys) {
    std::size_t number = 0;
    for (unsigned code = 0; code < ABS_CNT && number < game_port_inputs; ++code) {
        if (axes.test(code)) {
            axis_codes_.at(number++) = code;
        }
    }
    number = 0;
    // `number` is captured by reference, so the second call goes on where the first stopped: with
    // BTN_0 and BTN_TRIGGER present, the trigger becomes 0 and BTN_0 becomes 1.
    const auto number_keys = [&](unsigned first, unsigned end) {
        for (unsigned code = first; code < end && number < game_port_inputs; ++code) {
            if (keys.test(code)) {
                button_codes_.at(number++) = code;
            }
        }
    };
    number_keys(BTN_JOYSTICK, KEY_MAX + 1);
    number_keys(BTN_MISC, BTN_JOYSTICK);
}

std::optional<std::size_t> JoydevNumbering::axis_number(unsigned code) const {
    for (std::size_t number = 0; number < game_port_inputs; ++number) {
        // An unused number holds an empty optional, which equals no code.
        if (axis_codes_.at(number) == code) {
            return number;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> JoydevNumbering::button_number(unsigned code) const {
    for (std::size_t number = 0; number < game_port_inputs; ++number) {
        if (button_codes_.at(number) == code) {
            return number;
        }
    }
    return std::nullopt;
}

std::size_t EvdevDecoder::feed(std::string_view bytes, JoystickState& state,
                               EventDeviceQueries& device) {
    std::size_t records = 0;
    for (const char byte : bytes) {
        partial_.at(partial_length_++) = static_cast<unsigned char>(byte);
        if (partial_length_ == record_size) {
            // Reset before the record is applied, so the next byte starts a new one; bytes left at
            // the end of a read wait in partial_ for the next call.
            partial_length_ = 0;
            input_event event{};
            std::memcpy(&event, partial_.data(), record_size);
            apply(event, state, device);
            ++records;
        }
    }
    return records;
}

void EvdevDecoder::apply(const input_event& event, JoystickState& state,
                         EventDeviceQueries& device) {
    if (event.type == EV_SYN) {
        if (event.code == SYN_DROPPED) {
            dropping_ = true;
        } else if (event.code == SYN_REPORT && dropping_) {
            // Only the report that ends the damaged frame leads here; the device's answer also
            // replaces what was applied of that frame before the loss.
            dropping_ = false;
            take_device_state(state, device);
        }
        return;
    }
    if (dropping_) {
        return;
    }
    if (event.type == EV_ABS) {
        if (const auto number = numbering_.axis_number(event.code)) {
            // Codes without a game port number never get here, so `number` is a valid index into
            // both arrays.
            state.axes.at(*number) =
                JsEventDecoder::reading(joydev_axis_value(event.value, ranges_.at(*number)));
        }
    } else if (event.type == EV_KEY && event.value != key_repeat) {
        if (const auto number = numbering_.button_number(event.code)) {
            state.buttons.at(*number) = event.value != 0;
        }
    }
}

void EvdevDecoder::take_device_state(JoystickState& state, EventDeviceQueries& device) {
    for (std::size_t number = 0; number < game_port_inputs; ++number) {
        const auto code = numbering_.axis_code(number);
        if (!code) {
            continue;
        }
        if (const auto info = device.axis(*code)) {
            // The value is scaled with the stored range, not the one in `info`, so that it agrees
            // with values from event records.
            state.axes.at(number) =
                JsEventDecoder::reading(joydev_axis_value(info->value, ranges_.at(number)));
        }
    }
    const std::optional<CodeBits> down = device.keys_down();
    // The axes set above stay updated even when the buttons cannot be had.
    if (!down) {
        return;
    }
    for (std::size_t number = 0; number < game_port_inputs; ++number) {
        if (const auto code = numbering_.button_code(number)) {
            state.buttons.at(number) = down->test(*code);
        }
    }
}

}  // namespace joydemo
