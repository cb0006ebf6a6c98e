// A keyboard whose keys and Ctrl+C arrive at set times of the manual clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

#include "joydemo/facilities/devices.h"
#include "joydemo/testing/manual_clock.h"

namespace joydemo::testing {

class ScriptedKeyboard final : public Keyboard {
  public:
    explicit ScriptedKeyboard(ManualClock& clock) : clock_(clock) {}

    // Keys must be typed in the order of their times.
    void type(std::uint8_t key, std::chrono::nanoseconds at = std::chrono::nanoseconds{0});
    void press_break(std::chrono::nanoseconds at = std::chrono::nanoseconds{0});

    std::optional<std::uint8_t> take_key() override;
    bool take_break_request() override;
    void discard_keys() override;

    // Keys typed by now and not yet taken or discarded.
    std::size_t keys_waiting() const;
    std::size_t keys_taken() const { return keys_taken_; }

  private:
    struct TimedKey {
        std::uint8_t key = 0;
        std::chrono::nanoseconds at{0};
    };

    ManualClock& clock_;
    std::deque<TimedKey> keys_;
    std::optional<std::chrono::nanoseconds> break_at_;
    std::size_t keys_taken_ = 0;
};

}  // namespace joydemo::testing
