/*
 * Runs one arithmetic operation and passes its value on only when nothing trapped; a trap becomes
 * a one-line report and ends the program.
 */
#include "exercises/real_numbers/float_error.h"

#include "exercises/console/format.h"
#include "exercises/console/output.h"
#include "exercises/console/program_end.h"

namespace console {

const char* float_trap_word(FloatTrap trap) {
    switch (trap) {
        case FloatTrap::domain:
            return "Domain";
        case FloatTrap::divide_by_zero:
            return "Divide by 0";
        case FloatTrap::overflow:
            return "Overflow";
        case FloatTrap::none:
            break;
    }
    // Reached for `none` and for values outside the enumeration, so the "%s" of the report still
    // gets a string.
    return "";
}

void end_with_float_error(FloatTrap trap) {
    if (!Output::standard_output().flush()) {
        report_write_failure();
    }
    print(Output::standard_error(), "Floating point error: %s.\n", float_trap_word(trap));
    abnormal_end();
}

double checked_result(FloatOperation operation, float left, float right) {
    const FloatResult result = compute_extended(operation, left, right);
    if (result.trap != FloatTrap::none) {
        // Does not return, so the value below is handed out only for an untrapped operation.
        end_with_float_error(result.trap);
    }
    return result.value;
}

}  // namespace console
