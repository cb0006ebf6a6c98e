// The records of the Linux event interface (struct input_event) applied to a joystick
// state, so that a device reads as the joystick interface (joydev) would give it: the
// same axis values after joydev's default correction and the same button numbers.
//
// Records may arrive split between reads. After SYN_DROPPED (the kernel's buffer ran
// over) the records up to the next SYN_REPORT are dropped, being part of a frame whose
// rest is lost, and the state of the axes and buttons in use is asked of the device.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <linux/input.h>

#include "joydemo/facilities/devices.h"
#include "joydemo/linux/event_device_queries.h"

namespace joydemo {

// joydev's default correction of a raw axis value into -32767..32767: the range
// [minimum, maximum] scaled to it, with `flat` on either side of the centre reading 0.
// An axis whose range is a single value is not corrected, only clamped. Computed in 64
// bits, so that no range a device may report overflows.
std::int16_t joydev_axis_value(std::int32_t raw, const AxisInfo& range);

// The game port has four axes and four buttons; the device's are numbered as joydev
// numbers them, and those numbered 0 to 3 are the game port's.
inline constexpr std::size_t game_port_inputs = 4;

// Which event codes are the game port's axes and buttons. joydev numbers the axes a
// device has in code order (ABS_X is axis 0 when present), and its buttons from
// BTN_JOYSTICK up to KEY_MAX first, then those from BTN_MISC up to BTN_JOYSTICK, in
// code order: a stick's trigger and thumb, a pad's A (BTN_SOUTH) and B (BTN_EAST) come
// first. Keys below BTN_MISC are a keyboard's and get no number.
class JoydevNumbering {
  public:
    JoydevNumbering() = default;
    JoydevNumbering(const CodeBits& axes, const CodeBits& keys);

    // The code of game port axis or button `number`, if the device has one.
    std::optional<unsigned> axis_code(std::size_t number) const { return axis_codes_.at(number); }
    std::optional<unsigned> button_code(std::size_t number) const {
        return button_codes_.at(number);
    }
    // The game port number of an event code, if it is one of the four.
    std::optional<std::size_t> axis_number(unsigned code) const;
    std::optional<std::size_t> button_number(unsigned code) const;

  private:
    std::array<std::optional<unsigned>, game_port_inputs> axis_codes_{};
    std::array<std::optional<unsigned>, game_port_inputs> button_codes_{};
};

class EvdevDecoder {
  public:
    static constexpr std::size_t record_size = sizeof(input_event);

    EvdevDecoder() = default;
    // The device's numbering and the ranges of its game port axes (by number).
    EvdevDecoder(const JoydevNumbering& numbering,
                 const std::array<AxisInfo, game_port_inputs>& ranges)
        : numbering_(numbering), ranges_(ranges) {}

    // Applies every record completed by `bytes` to `state`; after a loss of records, asks
    // `device` for the state at the end of the frame that follows it.
    // Returns how many records `bytes` completed.
    std::size_t feed(std::string_view bytes, JoystickState& state, EventDeviceQueries& device);
    // Forgets a record begun by a device that is gone.
    void drop_partial() {
        partial_length_ = 0;
        dropping_ = false;
    }
    // Sets `state` to what `device` reports now: at opening and after records were lost.
    // What the device will not tell keeps its value.
    void take_device_state(JoystickState& state, EventDeviceQueries& device);

  private:
    void apply(const input_event& event, JoystickState& state, EventDeviceQueries& device);

    JoydevNumbering numbering_;
    std::array<AxisInfo, game_port_inputs> ranges_{};
    std::array<unsigned char, record_size> partial_{};
    std::size_t partial_length_ = 0;
    // Between a SYN_DROPPED and the next SYN_REPORT.
    bool dropping_ = false;
};

}  // namespace joydemo
