// The operations must happen at run time, exactly where they stand between clearing and
// testing the flags: GCC ignores "#pragma STDC FENV_ACCESS", may fold operations on known
// operands and deletes one whose result goes unused. So both operands are read from
// volatile objects (nothing is known about them at compile time) and each result is
// stored into one (the operation must happen, before the flags are tested). The build
// keeps the default -ftrapping-math and never uses -ffast-math.
//
// The environment is set and its flags are read in the x87 and SSE registers themselves:
// glibc keeps fesetround, feclearexcept and fetestexcept in libm, and loading that
// library only for them made arithdemo start slower than a plain C program.
#include "exercises/real_numbers/float_arithmetic.h"

#include <cfenv>

#include <fpu_control.h>
#include <xmmintrin.h>

namespace console {
namespace {

// The exception flags sit in the same low six bits of the x87 status word and of MXCSR,
// where <fenv.h> names them.
constexpr unsigned exception_flags = FE_ALL_EXCEPT;
// Both rounding bits of each register; clear means to nearest.
constexpr unsigned sse_rounding_bits = 0x6000;
constexpr fpu_control_t x87_rounding_bits = _FPU_RC_ZERO;

void clear_exception_flags() {
    asm volatile("fnclex" ::: "memory");
    _mm_setcsr(_mm_getcsr() & ~exception_flags);
}

unsigned raised_exception_flags() {
    unsigned short x87_status = 0;
    asm volatile("fnstsw %0" : "=am"(x87_status)::"memory");
    return (x87_status | _mm_getcsr()) & exception_flags;
}

}  // namespace

void set_extended_environment() {
    _mm_setcsr(_mm_getcsr() & ~sse_rounding_bits);
    fpu_control_t control = 0;
    _FPU_GETCW(control);
    control = static_cast<fpu_control_t>((control & ~(_FPU_EXTENDED | x87_rounding_bits)) |
                                         _FPU_EXTENDED | _FPU_RC_NEAREST);
    _FPU_SETCW(control);
}

FloatResult compute_extended(FloatOperation operation, float left, float right) {
    clear_exception_flags();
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
    // Both the x87 status word and the SSE flags, as fetestexcept reads them.
    const unsigned raised = raised_exception_flags();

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
