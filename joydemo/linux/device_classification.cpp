/*
 * Works out from the capabilities an event device reports whether it can serve as the joystick
 * and, if not, what it is instead. Queries fill the identity first, then the sets of event types,
 * keys and axes, then the range of each axis that has an input number; the sets and ranges
 * together decide the kind. The bitmap parser builds the same kind of code set from text.
 * Separately, two identities can be compared to tell whether a device seen now is one already
 * known.
 */
#include "joydemo/linux/device_classification.h"

#include <cstddef>

namespace joydemo {
namespace {

bool any_in(const CodeBits& bits, unsigned first, unsigned last) {
    for (unsigned code = first; code <= last; ++code) {
        if (bits.test(code)) {
            return true;
        }
    }
    return false;
}

// The first range runs through the gamepad buttons as well, since they are numbered between
// BTN_JOYSTICK and BTN_THUMBR.
bool has_joystick_button(const CodeBits& keys) {
    return any_in(keys, BTN_JOYSTICK, BTN_THUMBR) ||
           any_in(keys, BTN_TRIGGER_HAPPY, BTN_TRIGGER_HAPPY40);
}

bool has_further_stick_axis(const CodeBits& axes) {
    return any_in(axes, ABS_Z, ABS_BRAKE) || any_in(axes, ABS_HAT0X, ABS_HAT3Y);
}

// The tool range also contains BTN_TOUCH, so a touchscreen without joystick buttons counts here
// too.
bool has_pointer_or_tool(const Capabilities& capabilities) {
    return capabilities.properties.test(INPUT_PROP_POINTER) ||
           any_in(capabilities.keys, BTN_TOOL_PEN, BTN_TOOL_QUADTAP) ||
           capabilities.keys.test(BTN_TOOL_QUINTTAP);
}

// A keyboard's keys: everything below the buttons (BTN_MISC), escape to the last
// media key.
bool has_keyboard_keys(const CodeBits& keys) {
    return any_in(keys, KEY_ESC, BTN_MISC - 1);
}

}  // namespace

// The first check that matches wins, so their order matters. A joystick button keeps a device with
// a touch surface or keyboard keys in the running, but does not outweigh the accelerometer
// property or a relative X or Y axis.
DeviceKind classify(const Capabilities& capabilities,
                    const std::array<std::optional<AxisInfo>, game_port_inputs>& ranges) {
    const bool joystick_button = has_joystick_button(capabilities.keys);
    if (capabilities.properties.test(INPUT_PROP_ACCELEROMETER)) {
        return DeviceKind::accelerometer;
    }
    if (capabilities.relative.test(REL_X) || capabilities.relative.test(REL_Y)) {
        return DeviceKind::mouse;
    }
    if (!joystick_button && has_pointer_or_tool(capabilities)) {
        return DeviceKind::touchpad;
    }
    if (!joystick_button && has_keyboard_keys(capabilities.keys)) {
        return DeviceKind::keyboard;
    }
    if (!capabilities.absolute.test(ABS_X) || !capabilities.absolute.test(ABS_Y)) {
        return DeviceKind::no_x_and_y;
    }
    if (!joystick_button && !has_further_stick_axis(capabilities.absolute)) {
        return DeviceKind::no_stick_controls;
    }
    // Catches devices that got this far by a further axis alone: a joystick button lies within
    // this range and would pass.
    if (!any_in(capabilities.keys, BTN_MISC, KEY_MAX)) {
        return DeviceKind::no_buttons;
    }
    for (const std::optional<AxisInfo>& range : ranges) {
        // Inputs without an axis are skipped. Equal ends are refused too: 0 to 0 leaves no travel.
        if (range && range->minimum >= range->maximum) {
            return DeviceKind::absurd_range;
        }
    }
    return DeviceKind::joystick;
}

// A known unique string decides alone, even against an empty one. Without it the physical path
// must match, unless the device came since or no path was known.
bool same_device(const DeviceIdentity& known, const DeviceIdentity& seen, bool came_since) {
    if (known.name != seen.name || known.id.bus != seen.id.bus ||
        known.id.vendor != seen.id.vendor || known.id.product != seen.id.product) {
        return false;
    }
    if (!known.uniq.empty()) {
        return known.uniq == seen.uniq;
    }
    return came_since || known.phys.empty() || known.phys == seen.phys;
}

// On an early return the identity is filled in, but the kind keeps its initial value, because only
// the last step sets it.
EventDeviceFacts describe_event_device(EventDeviceQueries& device) {
    EventDeviceFacts facts;
    facts.identity.name = device.name().value_or("");
    facts.identity.id = device.id().value_or(DeviceId{});
    facts.identity.phys = device.phys().value_or("");
    facts.identity.uniq = device.uniq().value_or("");

    const std::optional<CodeBits> events = device.codes(0);
    // Type 0 asks for the event types themselves, which then tell which code sets to query.
    if (!events) {
        return facts;
    }
    Capabilities capabilities;
    capabilities.events = *events;
    // A type the device does not send has no codes to ask for; one it sends must answer.
    const auto codes_of = [&](unsigned type, CodeBits& into) {
        if (!events->test(type)) {
            return true;
        }
        const std::optional<CodeBits> codes = device.codes(type);
        into = codes.value_or(CodeBits{});
        return codes.has_value();
    };
    if (!codes_of(EV_KEY, capabilities.keys) || !codes_of(EV_ABS, capabilities.absolute) ||
        !codes_of(EV_REL, capabilities.relative)) {
        return facts;
    }
    // Kernels before 3.7 know no properties: none is as good as an empty set.
    capabilities.properties = device.properties().value_or(CodeBits{});
    facts.numbering = JoydevNumbering(capabilities.absolute, capabilities.keys);

    std::array<std::optional<AxisInfo>, game_port_inputs> ranges{};
    for (std::size_t number = 0; number < game_port_inputs; ++number) {
        const std::optional<unsigned> code = facts.numbering.axis_code(number);
        if (!code) {
            continue;
        }
        const std::optional<AxisInfo> range = device.axis(*code);
        if (!range) {
            return facts;
        }
        ranges.at(number) = range;
        facts.ranges.at(number) = *range;
    }
    facts.kind = classify(capabilities, ranges);
    return facts;
}

// Takes lower-case hexadecimal words, highest first. With 64-bit words, "3 0" gives codes 64 and
// 65: the 0 fills the lowest word, then the 3 sets bits 0 and 1 of the next.
std::optional<CodeBits> parse_sysfs_bitmap(std::string_view text, unsigned word_bits) {
    // From the end: the last word holds codes 0 up.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    // No digits is a failure, whereas "0" is a valid empty set.
    if (text.empty()) {
        return std::nullopt;
    }
    CodeBits bits;
    std::size_t first_code = 0;
    std::size_t digits_in_word = 0;
    std::size_t bit_in_word = 0;
    for (std::size_t index = text.size(); index-- > 0;) {
        const char c = text[index];
        if (c == ' ') {
            if (digits_in_word == 0) {
                return std::nullopt;
            }
            // A word counts in full however few digits it has, as leading zeros may be left out.
            first_code += word_bits;
            digits_in_word = 0;
            bit_in_word = 0;
            continue;
        }
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else {
            return std::nullopt;
        }
        ++digits_in_word;
        for (unsigned bit = 0; bit < 4; ++bit, ++bit_in_word) {
            if ((digit & (1U << bit)) == 0) {
                continue;
            }
            const std::size_t code = first_code + bit_in_word;
            // Only set bits are checked, so surplus leading zeros pass.
            if (bit_in_word >= word_bits || code >= bits.size()) {
                return std::nullopt;
            }
            bits.set(code);
        }
    }
    return bits;
}

}  // namespace joydemo
