/*
 * Runs the program in memory and turns the ways it can stop into a RunResult: the fakes and the
 * replaced end_program throw, run() catches, and the stream operator puts the result into words.
 */
#include "joydemo/testing/fake_machine.h"

#include "joydemo/facilities/system_tick.h"
#include "joydemo/testing/program_ended.h"

namespace joydemo::testing {

std::chrono::nanoseconds ticks(int count) {
    return system_tick::tick_start(count);
}

// passes(3) is 180 ms, three samples of 60,000 microseconds.
std::chrono::nanoseconds passes(int count) {
    return std::chrono::nanoseconds{test_sample_duration} * count;
}

std::ostream& operator<<(std::ostream& out, const RunResult& result) {
    switch (result.end) {
        case RunEnd::program_ended:
            return out << "program ended with status " << result.status;
        case RunEnd::joystick_script_ended:
            return out << "joystick script ended";
        case RunEnd::clock_limit_reached:
            return out << "time limit reached";
        case RunEnd::clock_stalled:
            return out << "busy loop without time passing";
    }
    return out << "?";
}

// The class declares the fake devices before facilities, so they are already constructed when
// Devices takes them here.
FakeMachine::FakeMachine(Settings settings)
    : facilities(Devices{joystick, clock, keyboard, speaker, display, &throw_program_ended},
                 settings) {}

// Exceptions other than these four pass through to the caller. The state and the clock are
// members, so a second call starts from what the first left behind.
RunResult FakeMachine::run() {
    try {
        run_program(facilities, state);
    } catch (const ProgramEnded& ended) {
        return RunResult{RunEnd::program_ended, ended.status};
    } catch (const JoystickScriptEnded&) {
        return still_running_when_the_script_ended;
    } catch (const ClockLimitReached&) {
        return still_waiting_at_the_time_limit;
    } catch (const ClockStalled&) {
        return RunResult{RunEnd::clock_stalled, 0};
    }
}

}  // namespace joydemo::testing
