#include "exercises/real_numbers/real_value.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace console {
namespace {

// 10^27 is the largest power of ten that a 64-bit significand holds exactly (5^27 <
// 2^64), so up to there the value is one exact operand times or over another: a single
// correctly rounded operation.
constexpr int exact_power_limit = 27;

constexpr std::array<long double, exact_power_limit + 1> exact_powers_of_ten = [] {
    std::array<long double, exact_power_limit + 1> powers{};
    long double power = 1.0L;
    for (long double& entry : powers) {
        entry = power;
        power *= 10.0L;
    }
    return powers;
}();

// Beyond these the value is out of extended range whatever its digits are: at least
// 10^5000 (above the largest long double, so infinite) or below 10^-4982 (below half the
// smallest subnormal long double, so zero).
constexpr std::int64_t overflow_exponent = 5000;
constexpr std::int64_t underflow_exponent = -5000;

// "<digits>e<exponent>": at most 20 digits, "e", a minus sign, 4 digits and the NUL byte.
constexpr std::size_t decimal_text_capacity = 32;

// glibc's strtold converts exactly, with multiple-precision arithmetic, and rounds once
// to the 64-bit significand in the current rounding mode: the first step as it must be.
long double extended_by_library(std::uint64_t significand, std::int64_t decimal_exponent) {
    std::array<char, decimal_text_capacity> text{};
    char* const last = text.data() + text.size() - 1;  // the last byte stays NUL
    char* cursor = std::to_chars(text.data(), last, significand).ptr;
    *cursor++ = 'e';
    std::to_chars(cursor, last, decimal_exponent);
    return std::strtold(text.data(), nullptr);
}

}  // namespace

long double extended_from_decimal(std::uint64_t significand, std::int64_t decimal_exponent) {
    if (significand == 0) {
        return 0.0L;
    }
    // Powers of ten beyond 10^27 are moved into the significand while it stays exact, so
    // that short numbers with large exponents (1e39, 3.4028235e38) still take one step.
    constexpr std::uint64_t widest_before_times_ten =
        std::numeric_limits<std::uint64_t>::max() / 10;
    while (decimal_exponent > exact_power_limit && significand <= widest_before_times_ten) {
        significand *= 10;
        --decimal_exponent;
    }
    if (decimal_exponent >= 0 && decimal_exponent <= exact_power_limit) {
        return static_cast<long double>(significand) *
               exact_powers_of_ten[static_cast<std::size_t>(decimal_exponent)];
    }
    if (decimal_exponent < 0 && decimal_exponent >= -exact_power_limit) {
        return static_cast<long double>(significand) /
               exact_powers_of_ten[static_cast<std::size_t>(-decimal_exponent)];
    }
    if (decimal_exponent >= overflow_exponent) {
        return std::numeric_limits<long double>::infinity();
    }
    if (decimal_exponent <= underflow_exponent) {
        return 0.0L;
    }
    return extended_by_library(significand, decimal_exponent);
}

float narrow_to_single(long double value) {
    constexpr long double infinite_from = 0x1p128L;
    constexpr long double cut_from = 0x1p127L;
    constexpr long double zero_below = 0x1p-149L;
    // The spacing of the singles from 2^127 up.
    constexpr long double top_spacing = 0x1p104L;

    const long double magnitude = std::fabs(value);
    float narrowed = 0.0f;
    if (magnitude >= infinite_from) {
        narrowed = std::numeric_limits<float>::infinity();
    } else if (magnitude >= cut_from) {
        // The count of spacings lies in [2^23, 2^24): the conversion cuts it toward zero
        // and every step after is exact. (Products with powers of two, not ldexp: that
        // would load libm for this alone.)
        const auto spacings = static_cast<std::uint32_t>(magnitude / top_spacing);
        narrowed = static_cast<float>(spacings) * static_cast<float>(top_spacing);
    } else if (magnitude >= zero_below) {
        // The x87 store rounds to nearest, ties to even, on the subnormal grid too.
        narrowed = static_cast<float>(magnitude);
    }
    return std::signbit(value) ? -narrowed : narrowed;
}

float real_value(const ScannedReal& real) {
    float magnitude = 0.0f;
    switch (real.kind) {
        case ScannedReal::Kind::infinity:
            magnitude = std::numeric_limits<float>::infinity();
            break;
        case ScannedReal::Kind::nan:
            magnitude = std::numeric_limits<float>::quiet_NaN();
            break;
        case ScannedReal::Kind::number:
            magnitude =
                narrow_to_single(extended_from_decimal(real.significand, real.decimal_exponent));
            break;
    }
    return real.negative ? -magnitude : magnitude;
}

}  // namespace console
