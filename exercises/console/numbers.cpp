#include "exercises/console/numbers.h"

#include <limits>

namespace console {
namespace {

constexpr std::uint64_t largest_unsigned32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::int32_t largest_int32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t smallest_int32 = std::numeric_limits<std::int32_t>::min();

bool is_digit(int byte) {
    return byte >= '0' && byte <= '9';
}

std::uint32_t digit_value(int byte) {
    return static_cast<std::uint32_t>(byte - '0');
}

// Passes over white space and takes a sign. True when a digit follows, the first one
// pending; `negative` tells whether a "-" stood before it.
bool start_number(Input& input, bool& negative) {
    skip_white_space(input);
    negative = false;
    const int first = input.peek();
    if (first == '+' || first == '-') {
        negative = first == '-';
        input.advance();
    }
    return is_digit(input.peek());
}

}  // namespace

bool read_int32(Input& input, std::int32_t& number) {
    bool negative = false;
    if (!start_number(input, negative)) {
        return false;
    }
    std::uint64_t value = 0;
    while (is_digit(input.peek())) {
        value = value * 10 + digit_value(input.peek());
        input.advance();
        if (value > largest_unsigned32) {
            number = negative ? smallest_int32 : largest_int32;
            return true;
        }
    }
    auto pattern = static_cast<std::uint32_t>(value);
    if (negative) {
        pattern = 0u - pattern;
    }
    // Since C++20 the conversion keeps the two's complement bit pattern.
    number = static_cast<std::int32_t>(pattern);
    return true;
}

bool read_whole_number(Input& input, std::int32_t& number) {
    bool negative = false;
    if (!start_number(input, negative)) {
        return false;
    }
    // The magnitude is held at 2^31, just enough for the most negative value; every digit
    // is still taken, however many there are.
    constexpr std::uint32_t magnitude_limit = 1u << 31;
    std::uint32_t magnitude = 0;
    while (is_digit(input.peek())) {
        const std::uint32_t digit = digit_value(input.peek());
        magnitude =
            magnitude > (magnitude_limit - digit) / 10 ? magnitude_limit : magnitude * 10 + digit;
        input.advance();
    }
    if (negative) {
        number =
            magnitude == magnitude_limit ? smallest_int32 : -static_cast<std::int32_t>(magnitude);
    } else {
        number =
            magnitude >= magnitude_limit ? largest_int32 : static_cast<std::int32_t>(magnitude);
    }
    return true;
}

}  // namespace console
