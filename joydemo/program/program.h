// joydemo's own logic: start-up, joystick detection, calibration and the figure loop,
// one straight procedure over the program-wide state.
#pragma once

#include <cstdint>

#include "joydemo/facilities/facilities.h"

namespace joydemo {

// Program-wide state, all 0 at program start.
struct ProgramState {
    std::int16_t stick_x = 0;
    std::int16_t stick_y = 0;
    std::int16_t button_1 = 0;
    std::int16_t button_2 = 0;
    std::int16_t left_x = 0;
    std::int16_t top_y = 0;
    std::int16_t right_x = 0;
    std::int16_t bottom_y = 0;
    std::int16_t joystick_present = 0;
    std::int16_t colour = 0;
    std::int16_t figure = 0;
    std::int16_t column = 0;
    std::int16_t row = 0;
};

// Runs the program to its end through `facilities.end_program()`; never returns.
[[noreturn]] void run_program(Facilities& facilities, ProgramState& state);

}  // namespace joydemo
