// The four operations of arithdemo: two single-precision operands, the operation in x87
// extended precision (64-bit significand), the result rounded to double precision, and
// the conditions that trap in the program (invalid operation, division by zero,
// overflow) reported instead of a result.
#pragma once

namespace console {

enum class FloatOperation { add, subtract, multiply, divide };

enum class FloatTrap { none, domain, divide_by_zero, overflow };

struct FloatResult {
    double value = 0.0;
    FloatTrap trap = FloatTrap::none;
};

// Rounding to nearest, ties to even, and a 64-bit significand for x87 arithmetic. These
// are Linux's defaults; setting them makes the program's results independent of them.
void set_extended_environment();

// The exception flags are cleared before the operation and tested after it, rather than
// trapping: underflow and inexact results pass, and nothing outside is disturbed.
FloatResult compute_extended(FloatOperation operation, float left, float right);

}  // namespace console
