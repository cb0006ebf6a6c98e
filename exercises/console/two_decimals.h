// Printing a double with two decimals, the way arithdemo shows every number:
// "+INF", "-INF", "+NAN", "-NAN" by the sign bit; otherwise a "-" when the sign bit is
// set (a negative zero, and a negative value that rounds to zero, too), then the
// magnitude rounded to nearest, ties to even, on its exact binary value: to two decimals,
// or to 18 significant digits where two decimals would need more, every digit after the
// 18th significant one printed as 0. With D integer digits after rounding:
//   D <= 38: the digits, ".", two decimals;     D = 39: the digits, ".", one decimal;
//   D = 40:  the digits, no point;              D >= 41: "d.ddd...d" (1 + 39 digits),
//                                                "e+" and D - 1 with at least two digits.
#pragma once

#include <array>
#include <cstddef>

namespace console {

// The longest text: a sign, 40 digits, ".", "e+", three exponent digits.
inline constexpr std::size_t two_decimals_capacity = 48;

// Writes the text for `value` into `out` and returns its length.
std::size_t format_two_decimals(double value, std::array<char, two_decimals_capacity>& out);

}  // namespace console
