// The value of a scanned real number, in two steps: the decimal number is first rounded
// to extended precision (64-bit significand, ties to even), and that value is then
// narrowed to single precision:
//   - a magnitude of 2^128 or more becomes an infinity;
//   - from 2^127 up to below 2^128 it is cut toward zero, so it never becomes infinite;
//   - below 2^-149 it becomes a zero;
//   - every other magnitude is rounded to the nearest single, subnormals included;
// each with the number's sign. Rounding twice gives another single than rounding once
// where the decimal lies near the midpoint between two singles.
#pragma once

#include <cstdint>

#include "exercises/real_numbers/real_scan.h"

namespace console {

// significand * 10^decimal_exponent rounded to the nearest long double (x87 extended
// precision), ties to even. Needs the default environment: round to nearest and a
// 64-bit significand for x87 arithmetic.
long double extended_from_decimal(std::uint64_t significand, std::int64_t decimal_exponent);

// The narrowing rule above.
float narrow_to_single(long double value);

float real_value(const ScannedReal& real);

}  // namespace console
