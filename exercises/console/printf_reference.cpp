#include "exercises/console/printf_reference.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace reference {
namespace {

std::string printed(const char* format, int precision, double value) {
    char text[512] = {};
    const int length = std::snprintf(text, sizeof text, format, precision, value);
    return length < 0 ? std::string() : std::string(text, static_cast<std::size_t>(length));
}

}  // namespace

std::string two_decimals_by_printf(double value) {
    const bool negative = std::signbit(value);
    if (std::isinf(value)) {
        return negative ? "-INF" : "+INF";
    }
    if (std::isnan(value)) {
        return negative ? "-NAN" : "+NAN";
    }
    const std::string sign = negative ? "-" : "";
    const double magnitude = std::fabs(value);
    // Below 10^16 two decimals stay within 18 significant digits (and no double there
    // rounds up to 10^16: from 2^53 on every double is an even whole number).
    if (magnitude < 1e16) {
        return sign + printed("%.*f", 2, magnitude);
    }
    // "d.ddddddddddddddddde+X": the first 18 significant digits and the power of ten.
    const std::string scientific = printed("%.*e", 17, magnitude);
    const std::string significant = scientific.substr(0, 1) + scientific.substr(2, 17);
    const int integer_count = std::atoi(scientific.c_str() + 20) + 1;
    std::string digits = significant;
    digits.resize(static_cast<std::size_t>(integer_count) + 2, '0');
    const std::string integer = digits.substr(0, static_cast<std::size_t>(integer_count));
    const std::string decimals = digits.substr(static_cast<std::size_t>(integer_count));
    if (integer_count <= 38) {
        return sign + integer + "." + decimals;
    }
    if (integer_count == 39) {
        return sign + integer + "." + decimals.substr(0, 1);
    }
    if (integer_count == 40) {
        return sign + integer;
    }
    const std::string exponent = std::to_string(integer_count - 1);
    return sign + integer.substr(0, 1) + "." + integer.substr(1, 39) + "e+" + exponent;
}

}  // namespace reference
