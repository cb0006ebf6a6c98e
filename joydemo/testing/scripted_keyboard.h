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

    // From now on no key can come any more, as at the end of a file on standard input.
    void end_input() { input_ended_ = true; }

    std::optional<std::uint8_t> take_key() override;
    bool take_break_request() override;
    void discard_keys() override;
    bool input_ended() override { return input_ended_ && keys_waiting() == 0; }

    // A Ctrl+C that came and was not yet taken.
    bool break_pending() const { return break_at_ && *break_at_ <= clock_.current(); }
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
    bool input_ended_ = false;
};

}  // namespace joydemo::testing
