// The records of the Linux joystick interface (struct js_event, 8 bytes each) applied to
// a joystick state. Records may arrive split between reads; what does not make sense
// (an unknown type, an axis or button beyond the four of the game port) is skipped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "joydemo/facilities/devices.h"

namespace joydemo {

class JsEventDecoder {
  public:
    static constexpr std::size_t record_size = 8;

    // Applies every record completed by `bytes` to `state`.
    // Returns how many records `bytes` completed.
    std::size_t feed(std::string_view bytes, JoystickState& state);
    // Forgets a record begun by a writer that is gone.
    void drop_partial() { partial_length_ = 0; }

    // The game port reading for an axis value of the Linux interface (-32767 to 32767):
    // 1 at one extreme, 128 at the centre, 255 at the other.
    static std::uint8_t reading(std::int16_t value) {
        return static_cast<std::uint8_t>(128 + value / 256);
    }

  private:
    void apply(const std::array<unsigned char, record_size>& record, JoystickState& state);

    std::array<unsigned char, record_size> partial_{};
    std::size_t partial_length_ = 0;
};

}  // namespace joydemo
