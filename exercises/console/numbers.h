// Reading whole numbers from an Input. Each reader passes over white space first, takes
// an optional "+" or "-" directly followed by decimal digits, and stops before the first
// byte that cannot continue the number, leaving it pending. When no digit can be read
// (the end of the input, a byte that is neither sign nor digit, a sign without a digit)
// the read fails: the variable keeps its value, the byte at which it failed stays
// pending, and a sign already taken is gone.
#pragma once

#include <cstdint>

#include "exercises/console/input.h"

namespace console {

// A signed 32-bit number with the wrap of a 32-bit unsigned accumulator: while the
// digits stay at most 2^32 - 1 the number is their value taken as a two's complement bit
// pattern, negated modulo 2^32 after a "-" (so 4294967295 reads as -1 and 2147483648 as
// -2147483648). The digit that makes the value exceed 2^32 - 1 is the last one taken:
// the number is then 2147483647, or -2147483648 after a "-", and the digits after it
// stay pending. False when the read failed.
bool read_int32(Input& input, std::int32_t& number);

// A whole number, all of its digits taken. A value beyond the range of the type is held
// at its nearest end (2147483647 or -2147483648), which keeps it outside every range the
// exercises test against. False when the read failed.
bool read_whole_number(Input& input, std::int32_t& number);

}  // namespace console
