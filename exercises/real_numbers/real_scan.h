// The grammar of a real number, apart from its value: white space, an optional sign,
// then a decimal number or, only directly after a sign, "INF" or "NAN" in capitals.
//
// A decimal number is digits with at most one "." and at least one digit, then perhaps
// an exponent: "E" or "e", an optional sign, digits. The "E" and its sign are taken even
// when no digit follows (the exponent is then 0). Scanning stops before the first byte
// that cannot continue and leaves it pending. When no number can be read the scan fails;
// the byte at which it failed stays pending, and bytes already taken (a sign, a lone
// point, the first letters of a broken-off word) are gone.
//
// Only the first 18 significant digits are kept; later ones only move the decimal point.
// However long the input, the scan runs in one pass and fixed memory: the counts that
// grow with it are held at `decimal_exponent_limit` instead of overflowing.
//
// The byte source is anything with `int peek()` (a byte, or a negative value at the end)
// and `void advance()`: the console's Input, or a plain text in tests and benchmarks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "exercises/console/input.h"

namespace console {

inline constexpr int real_significant_digits = 18;
// Far beyond every exponent that still changes the value, and far from overflow when
// the counted and the written exponent are added.
inline constexpr std::int64_t decimal_exponent_limit = 1'000'000'000'000'000'000;

struct ScannedReal {
    enum class Kind { number, infinity, nan };

    Kind kind = Kind::number;
    bool negative = false;
    // A number is `significand` * 10^`decimal_exponent`, the significand being its first
    // significant digits (at most 18 of them, so below 10^18).
    std::uint64_t significand = 0;
    std::int64_t decimal_exponent = 0;
};

namespace real_scan_detail {

constexpr bool is_digit(int byte) {
    return byte >= '0' && byte <= '9';
}

constexpr std::int64_t saturating_add(std::int64_t value, std::int64_t step) {
    const std::int64_t sum = value + step;  // both held within +-2 * limit: no overflow
    if (sum > decimal_exponent_limit) {
        return decimal_exponent_limit;
    }
    if (sum < -decimal_exponent_limit) {
        return -decimal_exponent_limit;
    }
    return sum;
}

// Takes the rest of "INF" or "NAN" after its first letter; false when it breaks off.
template <typename ByteSource>
bool take_word_rest(ByteSource& source, std::string_view rest) {
    for (const char letter : rest) {
        if (source.peek() != letter) {
            return false;
        }
        source.advance();
    }
    return true;
}

}  // namespace real_scan_detail

template <typename ByteSource>
std::optional<ScannedReal> scan_real(ByteSource& source) {
    using real_scan_detail::is_digit;
    using real_scan_detail::saturating_add;

    while (is_white_space(source.peek())) {
        source.advance();
    }
    ScannedReal real;
    int byte = source.peek();
    if (byte == '+' || byte == '-') {
        real.negative = byte == '-';
        source.advance();
        byte = source.peek();
        if (byte == 'I' || byte == 'N') {
            source.advance();
            real.kind = byte == 'I' ? ScannedReal::Kind::infinity : ScannedReal::Kind::nan;
            if (!real_scan_detail::take_word_rest(source, byte == 'I' ? "NF" : "AN")) {
                return std::nullopt;
            }
            return real;
        }
    }

    int kept_digits = 0;
    bool any_digit = false;
    // One digit of the number; `after_point` tells whether it stands behind the point.
    const auto take_digit = [&](bool after_point) {
        const auto digit = static_cast<std::uint64_t>(byte - '0');
        any_digit = true;
        // A leading zero is no significant digit, but behind the point it still scales.
        if (real.significand != 0 || digit != 0) {
            real.significand = real.significand * 10 + digit;
            ++kept_digits;
        }
        if (after_point) {
            real.decimal_exponent = saturating_add(real.decimal_exponent, -1);
        }
        source.advance();
        byte = source.peek();
    };

    // Digits beyond the kept ones are only counted: before the point each one moves it.
    const auto count_dropped_digits = [&]() {
        std::int64_t count = 0;
        while (is_digit(byte)) {
            any_digit = true;
            count += count < decimal_exponent_limit ? 1 : 0;
            source.advance();
            byte = source.peek();
        }
        return count;
    };

    while (is_digit(byte) && kept_digits < real_significant_digits) {
        take_digit(false);
    }
    real.decimal_exponent = saturating_add(real.decimal_exponent, count_dropped_digits());
    if (byte == '.') {
        source.advance();
        byte = source.peek();
        while (is_digit(byte) && kept_digits < real_significant_digits) {
            take_digit(true);
        }
        count_dropped_digits();
    }
    if (!any_digit) {
        return std::nullopt;
    }

    if (byte == 'E' || byte == 'e') {
        source.advance();
        byte = source.peek();
        bool exponent_negative = false;
        if (byte == '+' || byte == '-') {
            exponent_negative = byte == '-';
            source.advance();
            byte = source.peek();
        }
        std::int64_t exponent = 0;
        while (is_digit(byte)) {
            // Held at the limit: a thousand-digit exponent is just "very large".
            exponent = exponent > decimal_exponent_limit / 10
                           ? decimal_exponent_limit
                           : std::min(exponent * 10 + (byte - '0'), decimal_exponent_limit);
            source.advance();
            byte = source.peek();
        }
        real.decimal_exponent =
            saturating_add(real.decimal_exponent, exponent_negative ? -exponent : exponent);
    }
    return real;
}

}  // namespace console
