#include "exercises/console/program_end.h"

#include <cstdlib>

#include "common/lost_output.h"
#include "exercises/console/input.h"
#include "exercises/console/output.h"

namespace console {
namespace {

constexpr int abnormal_end_status = 3;

}  // namespace

// Each end first gives back what standard input read ahead: _Exit and a return from
// main alike leave the offset as it is then.
int normal_end() {
    Input::standard().give_back_read_ahead();
    if (!Output::standard_output().flush()) {
        report_write_failure();
    }
    return 0;
}

void abnormal_end() {
    Input::standard().give_back_read_ahead();
    Output::standard_error().write("Abnormal program termination\n");
    // _Exit: buffered standard output stays unwritten, and no end-of-run step runs.
    std::_Exit(abnormal_end_status);
}

void report_read_failure() {
    Input::standard().give_back_read_ahead();
    // The prompts before the read stay, as the user saw them at a terminal.
    if (!Output::standard_output().flush()) {
        report_write_failure();
    }
    Output::standard_error().write(suite::unreadable_input_line);
    std::_Exit(suite::unreadable_input_status);
}

void report_write_failure() {
    Input::standard().give_back_read_ahead();
    Output::standard_error().write(suite::lost_output_line);
    std::_Exit(suite::lost_output_status);
}

}  // namespace console
