// Printing a double with two decimals, the way arithdemo shows every number:
// "+INF", "-INF", "+NAN", "-NAN"; otherwise the sign by the sign bit, the magnitude
// rounded to nearest (ties to even) to two decimals or to 18 significant digits where
// two decimals would need more, zeros after the 18th significant digit, and the layouts
// for 39, 40 and 41 or more integer digits.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace console {

// The longest text: a sign, 40 digits, ".", "e+", three exponent digits.
inline constexpr std::size_t two_decimals_capacity = 48;

// Writes the text for `value` into `out` and returns its length.
std::size_t format_two_decimals(double value, std::array<char, two_decimals_capacity>& out);

}  // namespace console
