// The two-decimal printer: the layouts and roundings one by one, then against glibc's
// exact printf over many boundary and random doubles.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "exercises/console/printf_reference.h"
#include "exercises/console/two_decimals.h"

namespace {

// The formatter writes no NUL byte, so the returned length alone marks where the text ends.
std::string two_decimals(double value) {
    std::array<char, console::two_decimals_capacity> text{};
    const std::size_t length = console::format_two_decimals(value, text);
    return std::string(text.data(), length);
}

TEST(TwoDecimals, PrintsEachLayoutAndRounding) {
    struct Case {
        double value;
        const char* text;
    };
    // The large powers show that the layout follows the double's own digit count: 1e39 is stored
    // just below the power, so it has 39 digits and one decimal, while 1e40 is stored just above,
    // has 41 digits and turns exponential.
    const Case cases[] = {
        {std::numeric_limits<double>::infinity(), "+INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), "+NAN"},
        {-std::numeric_limits<double>::quiet_NaN(), "-NAN"},
        {0.0, "0.00"},
        {-0.0, "-0.00"},
        {-0.004, "-0.00"},  // negative, rounds to zero: the sign stays
        {-0.005, "-0.01"},  // the double lies just above 0.005
        {0.125, "0.12"},    // exact ties go to the even digit
        {0.375, "0.38"},
        {2.675, "2.67"},  // the double lies just below 2.675
        {1e15 + 0.125, "1000000000000000.12"},
        {1e16, "10000000000000000.00"},
        {123456789012345678901.0, "123456789012345684000.00"},  // 18 significant digits
        {0x1p64, "18446744073709551600.00"},
        {1e38, "99999999999999997700000000000000000000.00"},
        {1e39, "999999999999999940000000000000000000000.0"},
        {static_cast<double>(FLT_MAX), "340282346638528860000000000000000000000.0"},
        {5e39, "5000000000000000150000000000000000000000"},
        {-5e39, "-5000000000000000150000000000000000000000"},
        {1e40, "1.000000000000000030000000000000000000000e+40"},
        {1e41, "1.000000000000000010000000000000000000000e+41"},
        {DBL_MAX, "1.797693134862315710000000000000000000000e+308"},
        {-DBL_MAX, "-1.797693134862315710000000000000000000000e+308"},
        {DBL_TRUE_MIN, "0.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(two_decimals(c.value), c.text) << c.value;
    }
}

// Hexfloat shows the exact value that failed; in the default six digits it would look the same as
// its neighbours.
void expect_as_printf(double value) {
    EXPECT_EQ(two_decimals(value), reference::two_decimals_by_printf(value))
        << std::hexfloat << value;
}

TEST(TwoDecimals, AgreesWithPrintfOnPowersAndTheirNeighbours) {
    std::vector<double> values;
    for (int exponent = -1074; exponent <= 1023; ++exponent) {
        values.push_back(std::ldexp(1.0, exponent));
    }
    // strtod gives the double nearest to the decimal text. The range stops where the next power
    // would become zero (1e-324) or infinity (1e309).
    for (int exponent = -323; exponent <= 308; ++exponent) {
        values.push_back(std::strtod(("1e" + std::to_string(exponent)).c_str(), nullptr));
    }
    values.insert(values.end(), {static_cast<double>(FLT_MAX), static_cast<double>(FLT_MIN),
                                 DBL_MAX, DBL_MIN, DBL_TRUE_MIN, 0x1p53, 0x1p53 - 1});
    for (const double value : values) {
        // The neighbours reach the edges too: below DBL_TRUE_MIN lies 0, whose negation is -0.0,
        // and above DBL_MAX lies infinity, so the reference has to spell these the same way.
        for (const double neighbour :
             {value, std::nextafter(value, 0.0), std::nextafter(value, HUGE_VAL)}) {
            expect_as_printf(neighbour);
            expect_as_printf(-neighbour);
        }
    }
}

TEST(TwoDecimals, AgreesWithPrintfNextToTies) {
    std::mt19937_64 random(20240601);
    for (int i = 0; i < 20000; ++i) {
        // x.xx5 in decimal, and the exact binary ties x.125, x.375, x.625, x.875.
        const double whole =
            std::ldexp(static_cast<double>(random() % 1000000), static_cast<int>(random() % 30));
        // A draw of 25 on a whole of 7 aims at 7.255, which no double holds exactly, so the right
        // rounding depends on which side the stored value lies.
        const double decimal_tie = whole + static_cast<double>(random() % 100) / 100.0 + 0.005;
        // A draw of 3 on a whole of 7 gives 7.375, halfway between 7.37 and 7.38; even draws give
        // no tie. `whole` stays below 2^49, so three more fraction bits fit and the sum is exact.
        const double binary_tie = whole + static_cast<double>(random() % 8) / 8.0;
        for (const double value : {decimal_tie, binary_tie}) {
            expect_as_printf(value);
            expect_as_printf(std::nextafter(value, 0.0));
            expect_as_printf(std::nextafter(value, HUGE_VAL));
        }
    }
}

TEST(TwoDecimals, AgreesWithPrintfOnRandomDoubles) {
    std::mt19937_64 random(7);
    // As powers of ten this runs from 0.001 to 10^45, far enough to reach the exponential layout.
    std::uniform_real_distribution<double> magnitude_exponent(-3.0, 45.0);
    for (int i = 0; i < 200000; ++i) {
        // Any bit pattern, and values on a log scale around the layouts arithdemo reaches.
        expect_as_printf(std::bit_cast<double>(random()));
        expect_as_printf(std::pow(10.0, magnitude_exponent(random)));
        // Products and quotients of two singles, as arithdemo prints them.
        const auto left = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        const auto right = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        // Widening first keeps the product of two finite singles exact: two 24-bit significands
        // need at most 48 bits, and the exponent stays within a double's range.
        expect_as_printf(static_cast<double>(left) * static_cast<double>(right));
        expect_as_printf(static_cast<double>(left) / static_cast<double>(right));
    }
}

}  // namespace
