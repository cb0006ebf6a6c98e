// An unsigned integer of 128 bits, wide enough for every factorial up to 30! (108 bits).
#pragma once

#include <array>
#include <cstddef>

namespace console {

// The compilers' own 128-bit type: exact, and its arithmetic wraps like every unsigned
// type. __extension__ keeps the pedantic warnings quiet about a type outside the standard.
__extension__ using Unsigned128 = unsigned __int128;

// 2^128 - 1 has 39 decimal digits.
inline constexpr std::size_t unsigned128_digits_capacity = 39;

// Writes `value` in decimal, without leading zeros, into `out` and returns its length.
std::size_t format_decimal(Unsigned128 value, std::array<char, unsigned128_digits_capacity>& out);

}  // namespace console
