// A joystick that follows a script against the manual clock: each step holds one state of
// the stick and the buttons for a stretch of time, or until a condition of the test holds
// (such as a screen appearing). A sample after the last step ends the test's run.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <utility>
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
    // From now on holds `state` for good, whatever the script said: for tests that set
    // the joystick between single operations.
    void set_state(JoystickState state);

    JoystickState sample() override;
    // The end of the current step, or now while a condition that holds waits for the
    // next sample to end its step: the script knows when it changes, as a real device's
    // arriving records wake the clock.
    std::chrono::nanoseconds unchanged_until() override;

    // From here on the joystick says nothing of its changes, as a device that cannot
    // wake the clock: the facilities then sample it every pass and never sleep.
    void keep_changes_to_itself() { tells_changes_ = false; }
    // Called at each sample before the state is given, so that a test can look at the
    // program as each sample finds it.
    void on_sample(std::function<void()> observer) { observer_ = std::move(observer); }
    std::size_t samples() const { return samples_; }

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
    bool tells_changes_ = true;
    // Set by `set_state` until the next sample.
    bool set_since_sample_ = false;
    std::function<void()> observer_;
    std::size_t samples_ = 0;
};

}  // namespace joydemo::testing
