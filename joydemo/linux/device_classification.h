// What an event device is, from its capabilities alone, and who it is, so that the
// search takes a joystick or gamepad and never a keyboard, a mouse or a sensor that
// happens to have an X axis, and a pad plugged in again is known under its new node.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "joydemo/linux/evdev_decoder.h"
#include "joydemo/linux/event_device_queries.h"

namespace joydemo {

struct Capabilities {
    CodeBits events;
    CodeBits keys;
    CodeBits absolute;
    CodeBits relative;
    CodeBits properties;
};

// Why a device is or is not a joystick, kept for the report.
enum class DeviceKind {
    joystick,
    keyboard,           // keys without joystick buttons, whatever axes it has besides
    accelerometer,      // marked so by the kernel (INPUT_PROP_ACCELEROMETER)
    mouse,              // relative X or Y
    touchpad,           // a pointer, touch or tool without joystick buttons (or a tablet)
    no_x_and_y,         // lacks absolute X or Y
    no_stick_controls,  // X and Y, but neither a joystick button nor a further stick axis
    no_buttons,         // a stick without a single button, which could confirm nothing
    absurd_range,       // an axis in use whose minimum is not below its maximum
    unanswered,         // it would not say what it has
};

// The rule: a joystick has absolute X and Y and besides them a joystick or gamepad
// button (BTN_JOYSTICK to BTN_THUMBR, or one of the BTN_TRIGGER_HAPPY buttons) or a
// further stick axis (Z, the rotations, throttle, rudder, wheel, gas, brake, the hats),
// and at least one button of any kind from BTN_MISC up (what joydev numbers as its
// buttons): without one, nothing could confirm a calibration (a set of pedals).
// Whatever the kernel marks as an accelerometer is none, and neither is a device with
// relative axes (a mouse), with a pointer, touch or tool and no joystick button (a
// touchpad or tablet), or with a keyboard's keys and no joystick button (a keyboard
// whose extra controls show as stray axes). `ranges` are the game port axes' ranges by
// joydev number; one of them empty or reversed makes readings of no sense.
DeviceKind classify(const Capabilities& capabilities,
                    const std::array<std::optional<AxisInfo>, game_port_inputs>& ranges);

// Who a device is, as far as the kernel says: what stays the same when it is plugged in
// again, whatever node it then gets.
struct DeviceIdentity {
    std::string name;
    DeviceId id;
    std::string phys;  // where it is plugged in; empty where not given
    std::string uniq;  // its serial number; empty where not given
};

// The same device again: same name, bus, vendor and product, and the same serial
// number where it has one. Without one, a device that `came_since` the known one was
// lost is taken for it wherever it is plugged in (a pad moved to another port); one that
// was there all along only at the same place where it gives one, since it may be a
// second pad of the same model.
bool same_device(const DeviceIdentity& known, const DeviceIdentity& seen, bool came_since = false);

// Everything joydemo learns of an event device when it looks at it.
struct EventDeviceFacts {
    DeviceIdentity identity;
    DeviceKind kind = DeviceKind::unanswered;
    JoydevNumbering numbering;
    std::array<AxisInfo, game_port_inputs> ranges{};
};

EventDeviceFacts describe_event_device(EventDeviceQueries& device);

// A capability bitmap as sysfs shows it (capabilities/key and the like): words in hex of
// `word_bits` bits each, separated by blanks, the most significant first. Empty for
// text that is none, or that names codes beyond the set.
std::optional<CodeBits> parse_sysfs_bitmap(std::string_view text,
                                           unsigned word_bits = sizeof(unsigned long) * 8);

}  // namespace joydemo
