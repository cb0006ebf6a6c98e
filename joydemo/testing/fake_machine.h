// joydemo's facilities over fake devices: the program logic runs in memory against a
// manual clock, a scripted joystick and keyboard, a recording speaker and display, and
// `end_program` throws instead of ending the process.
#pragma once

#include <chrono>
#include <ostream>

#include "joydemo/facilities/facilities.h"
#include "joydemo/program/program.h"
#include "joydemo/testing/manual_clock.h"
#include "joydemo/testing/recording_display.h"
#include "joydemo/testing/recording_speaker.h"
#include "joydemo/testing/scripted_joystick.h"
#include "joydemo/testing/scripted_keyboard.h"

namespace joydemo::testing {

// Longer than a tick, so that every pass of the figure loop finds a fresh button poll
// and one pass of the loop is one step of a script.
inline constexpr std::chrono::microseconds test_sample_duration{60'000};

// `count` periods of the 18.2 Hz tick.
std::chrono::nanoseconds ticks(int count);
// The time of `count` passes of the figure loop.
std::chrono::nanoseconds passes(int count);

enum class RunEnd { program_ended, joystick_script_ended, clock_limit_reached, clock_stalled };

struct RunResult {
    RunEnd end = RunEnd::program_ended;
    int status = 0;  // after `program_ended`
    friend bool operator==(const RunResult&, const RunResult&) = default;
};

std::ostream& operator<<(std::ostream& out, const RunResult& result);

inline constexpr RunResult ended_with_status_0{RunEnd::program_ended, 0};
inline constexpr RunResult still_running_when_the_script_ended{RunEnd::joystick_script_ended, 0};
inline constexpr RunResult still_waiting_at_the_time_limit{RunEnd::clock_limit_reached, 0};

class FakeMachine {
  public:
    explicit FakeMachine(Settings settings = Settings{test_sample_duration});

    // Runs the program from its start until it ends or a fake stops it.
    RunResult run();

    const TextScreen& screen() const { return facilities.screen(); }

    ManualClock clock;
    ScriptedJoystick joystick{clock};
    ScriptedKeyboard keyboard{clock};
    RecordingSpeaker speaker{clock};
    RecordingDisplay display;
    Facilities facilities;
    ProgramState state;
};

}  // namespace joydemo::testing
