/*
 * Plays the queued steps in order. `sample` moves past the steps that are over and gives the state
 * of the one in force; `unchanged_until` only looks at the current step and never moves on. Both
 * rely on `current_` and `current_start_`, so a step whose time is up stays current until the next
 * sample.
 */
#include "joydemo/testing/scripted_joystick.h"

#include <utility>

namespace joydemo::testing {

JoystickState stick_at(std::uint8_t x, std::uint8_t y, Buttons down) {
    JoystickState state;
    state.axes[0] = x;
    state.axes[1] = y;
    state.buttons[0] = down == Buttons::first || down == Buttons::both;
    state.buttons[1] = down == Buttons::second || down == Buttons::both;
    return state;
}

void ScriptedJoystick::hold(JoystickState state, std::chrono::nanoseconds duration) {
    steps_.push_back(Step{state, duration, {}});
}

void ScriptedJoystick::hold_until(JoystickState state, std::function<bool()> condition) {
    steps_.push_back(Step{state, std::chrono::nanoseconds{0}, std::move(condition)});
}

void ScriptedJoystick::set_state(JoystickState state) {
    // Drops the current step and all after it; the new one then takes the index `current_` and is
    // in force at once.
    steps_.resize(current_);
    current_start_ = clock_.current();
    steps_.push_back(Step{state, std::chrono::nanoseconds::max(), {}});
    set_since_sample_ = true;
}

JoystickState ScriptedJoystick::sample() {
    clock_.note_poll();
    ++samples_;
    set_since_sample_ = false;
    // Runs before the step is looked up, so a step that the observer adds or replaces counts for
    // this very sample.
    if (observer_) {
        observer_();
    }
    const std::chrono::nanoseconds now = clock_.current();
    for (;;) {
        if (current_ >= steps_.size()) {
            throw JoystickScriptEnded();
        }
        const Step& step = steps_[current_];
        if (step.condition) {
            if (!step.condition()) {
                return step.state;
            }
            // A condition has no end time of its own, so the next step is timed from the sample
            // that found it true.
            current_start_ = now;
        } else if (step.duration == std::chrono::nanoseconds::max()) {
            return step.state;  // held for good
        } else {
            const std::chrono::nanoseconds step_end = current_start_ + step.duration;
            if (now < step_end) {
                return step.state;
            }
            // Starts the next step at the planned end, not at `now`, so late samples do not
            // stretch the script. With three holds of 3 ticks from 0, a sample at tick 7 passes
            // two of them and finds the third running since tick 6.
            current_start_ = step_end;
        }
        ++current_;
    }
}

std::chrono::nanoseconds ScriptedJoystick::unchanged_until() {
    const std::chrono::nanoseconds now = clock_.current();
    if (!tells_changes_) {
        return std::chrono::nanoseconds::min();
    }
    if (current_ >= steps_.size() || set_since_sample_) {
        return now;
    }
    const Step& step = steps_[current_];
    // Must come before the sum at the end, which would overflow with the largest duration.
    if (step.duration == std::chrono::nanoseconds::max()) {
        return step.duration;
    }
    if (step.condition) {
        return step.condition() ? now : std::chrono::nanoseconds::max();
    }
    return current_start_ + step.duration;
}

}  // namespace joydemo::testing
