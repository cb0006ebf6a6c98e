// The floating-point error end of arithdemo.
#pragma once

#include "exercises/real_numbers/float_arithmetic.h"

namespace console {

// The word of the report for a trapped condition: "Domain", "Divide by 0", "Overflow".
const char* float_trap_word(FloatTrap trap);

// Writes out standard output, then "Floating point error: <word>." and a line break on
// standard error, and ends through the abnormal-termination path (status 3). Standard
// output goes first so that a file or pipe gets every result line the console shows.
[[noreturn]] void end_with_float_error(FloatTrap trap);

// The result of an operation, or the error end when it trapped.
double checked_result(FloatOperation operation, float left, float right);

}  // namespace console
