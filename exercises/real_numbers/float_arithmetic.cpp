// The operations must happen at run time, exactly where they stand between clearing and
// testing the flags: GCC ignores "#pragma STDC FENV_ACCESS", may fold operations on known
// operands and deletes one whose result goes unused. So both operands are read from
// volatile objects (nothing is known about them at compile time) and each result is
// stored into one (the operation must happen, before the flags are tested). The build
// keeps the default -ftrapping-math and never uses -ffast-math.
#include "exercises/real_numbers/float_arithmetic.h"

#include <cfenv>

#include <fpu_control.h>

namespace console {

void set_extended_environment() {
    std::fesetround(FE_TONEAREST);
    fpu_control_t control = 0;
    _FPU_GETCW(control);
    control = static_cast<fpu_control_t>((control & ~_FPU_EXTENDED) | _FPU_EXTENDED);
    _FPU_SETCW(control);
}

FloatResult compute_extended(FloatOperation operation, float left, float right) {
    std::feclearexcept(FE_ALL_EXCEPT);
    const volatile long double wide_left = left;
    const volatile long double wide_right = right;
    volatile long double wide_result = 0.0L;
    switch (operation) {
        case FloatOperation::add:
            wide_result = wide_left + wide_right;
            break;
        case FloatOperation::subtract:
            wide_result = wide_left - wide_right;
            break;
        case FloatOperation::multiply:
            wide_result = wide_left * wide_right;
            break;
        case FloatOperation::divide:
            wide_result = wide_left / wide_right;
            break;
    }
    // Rounding to double is part of the operation: an overflow there would trap too.
    const volatile double narrowed = static_cast<double>(wide_result);
    // fetestexcept reads both the x87 status word and the SSE flags.
    const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);

    FloatResult result;
    result.value = narrowed;
    if ((raised & FE_INVALID) != 0) {
        result.trap = FloatTrap::domain;
    } else if ((raised & FE_DIVBYZERO) != 0) {
        result.trap = FloatTrap::divide_by_zero;
    } else if ((raised & FE_OVERFLOW) != 0) {
        result.trap = FloatTrap::overflow;
    }
    return result;
}

}  // namespace console
