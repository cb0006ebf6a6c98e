#include "exercises/console/printf_reference.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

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
    constexpr std::size_t exponent_at = 21;
    int power = 0;
    const char* const end = scientific.data() + scientific.size();
    if (scientific.size() <= exponent_at || scientific.compare(19, 2, "e+") != 0 ||
        std::from_chars(scientific.data() + exponent_at, end, power).ptr != end) {
        // Not printf's form: the reference itself is wrong, and no test may pass on it.
        throw std::logic_error("printf gave " + scientific + " for %.17e");
    }
    const int integer_count = power + 1;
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
