// The end of the process, as tests see it: `end_program` throws instead of exiting, so the
// test can look at the screen and the devices afterwards.
#pragma once

namespace joydemo::testing {

struct ProgramEnded {
    int status = 0;
};

[[noreturn]] inline void throw_program_ended(int status) {
    throw ProgramEnded{status};
}

}  // namespace joydemo::testing
