// A joystick that follows a script against the manual clock: each step holds one state of
// the stick and the buttons for a stretch of time, or until a condition of the test holds
// (such as a screen appearing). A sample after the last step ends the test's run.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "joydemo/facilities/devices.h"
#include "joydemo/testing/manual_clock.h"

namespace joydemo::testing {

struct JoystickScriptEnded : std::runtime_error {
    JoystickScriptEnded() : std::runtime_error("the joystick script ran out") {}
};

enum class Buttons { none, first, second, both };

// Joystick A's stick at (x, y) with the given buttons of joystick A down.
JoystickState stick_at(std::uint8_t x, std::uint8_t y, Buttons down = Buttons::none);

class ScriptedJoystick final : public Joystick {
  public:
    explicit ScriptedJoystick(ManualClock& clock) : clock_(clock) {}

    // Steps follow each other; the first one starts at the clock's time 0.
    void hold(JoystickState state, std::chrono::nanoseconds duration);
    // Holds `state` until a sample finds `condition` true; the next step starts then.
    void hold_until(JoystickState state, std::function<bool()> condition);

    JoystickState sample() override;

  private:
    struct Step {
        JoystickState state{};
        std::chrono::nanoseconds duration{0};
        std::function<bool()> condition;
    };

    ManualClock& clock_;
    std::vector<Step> steps_;
    std::size_t current_ = 0;
    std::chrono::nanoseconds current_start_{0};
};

}  // namespace joydemo::testing
