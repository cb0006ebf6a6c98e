// Reading a real number: the grammar with what stays pending, each branch of the
// narrowing to single precision, the two-step rounding against a one-step reader, and
// inputs of any length.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "exercises/console/input.h"
#include "exercises/console/unsigned128.h"
#include "exercises/real_numbers/one_byte_at_a_time.h"
#include "exercises/real_numbers/real_reader.h"
#include "exercises/real_numbers/real_scan.h"
#include "exercises/real_numbers/real_value.h"

namespace {

constexpr float untouched = 42.0f;
constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

struct Outcome {
    bool read = false;
    float number = untouched;
    std::string pending;  // everything the read left for the next one
};

Outcome read_from(const std::string& text) {
    console::Input input(text);
    Outcome outcome;
    outcome.read = console::read_real(input, outcome.number);
    for (int byte = input.peek(); byte != console::Input::end; byte = input.peek()) {
        outcome.pending.push_back(static_cast<char>(byte));
        input.advance();
    }
    return outcome;
}

// Bit for bit: a zero's sign and a NaN's sign count.
bool same_single(float left, float right) {
    if (std::isnan(left) || std::isnan(right)) {
        return std::isnan(left) && std::isnan(right) && std::signbit(left) == std::signbit(right);
    }
    return std::bit_cast<std::uint32_t>(left) == std::bit_cast<std::uint32_t>(right);
}

struct Case {
    const char* input;
    bool read;
    float number;
    const char* pending;
};

void expect_reads(const Case& c) {
    const Outcome outcome = read_from(c.input);
    EXPECT_EQ(outcome.read, c.read) << c.input;
    EXPECT_TRUE(same_single(outcome.number, c.read ? c.number : untouched))
        << c.input << " read as " << std::hexfloat << outcome.number;
    EXPECT_EQ(outcome.pending, c.pending) << c.input;
}

TEST(RealReading, TakesSignPointExponentAndTheTwoWords) {
    const Case cases[] = {
        {"3", true, 3.0f, ""},
        {" \t\n\v\f\r\n 3x", true, 3.0f, "x"},
        {"+5 ", true, 5.0f, " "},
        {"-5", true, -5.0f, ""},
        {"5.", true, 5.0f, ""},
        {".5", true, 0.5f, ""},
        {"5.5.5", true, 5.5f, ".5"},
        {"3,5", true, 3.0f, ",5"},
        {"-0", true, -0.0f, ""},
        {"1e3", true, 1000.0f, ""},
        {"2.5E-1;", true, 0.25f, ";"},
        {"1e", true, 1.0f, ""},  // "E" and its sign are taken without digits
        {"1E+", true, 1.0f, ""},
        {"1e-x", true, 1.0f, "x"},
        {"1e 5", true, 1.0f, " 5"},
        {"+INF", true, infinity, ""},
        {"-INFINITY", true, -infinity, "INITY"},
        {"+NAN", true, nan, ""},
        {"-NAN", true, -nan, ""},
        {"3\r\n", true, 3.0f, "\n"},  // every CR is dropped
        {"0000000000000000000000001.5", true, 1.5f, ""},
    };
    for (const auto& c : cases) {
        expect_reads(c);
    }
}

TEST(RealReading, FailsLeavingTheFailingBytePendingAndTheTakenOnesGone) {
    const Case cases[] = {
        {"", false, 0, ""},
        {" \n\t ", false, 0, ""},
        {"abc", false, 0, "abc"},
        {",5", false, 0, ",5"},
        {"\xFF"
         "5",
         false, 0,
         "\xFF"
         "5"},                      // bytes from 0x80 on are no white space
        {"INF", false, 0, "INF"},   // the words only directly after a sign
        {"+inf", false, 0, "inf"},  // and in capitals
        {"+IN", false, 0, ""},
        {"+INX", false, 0, "X"},
        {"-NA5", false, 0, "5"},
        {"- 5", false, 0, " 5"},
        {"-", false, 0, ""},
        {".", false, 0, ""},
        {".x", false, 0, "x"},
        {"+.e5", false, 0, "e5"},
        {"+e5", false, 0, "e5"},
        {"\x1A"
         "5",
         false, 0, ""},  // 0x1A ends the input
    };
    for (const auto& c : cases) {
        expect_reads(c);
    }
}

// The expected singles come from exact rational arithmetic: the first 18 significant
// digits rounded to 64 bits, then narrowed.
TEST(RealReading, NarrowsToSinglePrecisionByEachBranch) {
    const Case cases[] = {
        // 2^128 and above: an infinity.
        {"1e39", true, infinity, ""},
        {"-1e39", true, -infinity, ""},
        {"3.40282366920938464e38", true, infinity, ""},
        // From 2^127 below 2^128: cut toward zero, never infinite (strtof gives an
        // infinity for the first three and 2^127 + 2^104 for the last).
        {"340282366920938463463374607431768211456", true, 0xffffffp+104f, ""},
        {"3.4028236692093846e38", true, 0xffffffp+104f, ""},
        {"3.40282357e38", true, 0xffffffp+104f, ""},
        {"-1.70141198672276434e38", true, -0x1p+127f, ""},
        {"3.4028235e38", true, 0xffffffp+104f, ""},
        {"170141183460469231731687303715884105728", true, 0x1p+127f, ""},
        // Below 2^-149: a zero with the number's sign, though 1.4e-45 is nearest to the
        // smallest subnormal.
        {"1.4e-45", true, 0.0f, ""},
        {"-1e-50", true, -0.0f, ""},
        {"1e-45", true, 0.0f, ""},
        {"1.40129846432481707e-45", true, 0.0f, ""},
        // Everything else to nearest, subnormals included.
        {"1.40129846432481708e-45", true, 0x1p-149f, ""},
        {"1.5e-45", true, 0x1p-149f, ""},
        {"2.1e-45", true, 0x1p-149f, ""},
        {"2.2e-45", true, 0x1p-148f, ""},
        {"7e-45", true, 0x5p-149f, ""},
        {"1.1754942e-38", true, 0x7fffffp-149f, ""},
        {"0.1", true, 0xcccccdp-27f, ""},
        {"3.3", true, 0xd33333p-22f, ""},
        {"1234567890123456789012345", true, 0x1056e1p+60f, ""},
        // 1 + 3 * 2^-24 is a tie; cut to 18 digits it lies below it (strtof: 1 + 2^-22).
        {"1.000000178813934326171875", true, 0x800001p-23f, ""},
    };
    for (const auto& c : cases) {
        expect_reads(c);
    }
}

std::string decimal(console::Unsigned128 value) {
    std::array<char, console::unsigned128_digits_capacity> digits{};
    return std::string(digits.data(), console::format_decimal(value, digits));
}

int bit_length(console::Unsigned128 value) {
    int length = 0;
    for (; value != 0; value >>= 1) {
        ++length;
    }
    return length;
}

// Midpoints between neighbouring singles from 2^70 up, cut to 18 significant digits. The
// cut lies a little below the midpoint. Where it lies within half a unit of the 64-bit
// significand, extended precision rounds it onto the midpoint, which then goes to the even
// single; a reader that rounds once goes to the lower one.
TEST(RealReading, RoundsFirstToExtendedThenToSingle) {
    std::mt19937_64 random(1);
    int differences = 0;
    for (int i = 0; i < 200000; ++i) {
        const int exponent = 47 + static_cast<int>(random() % 57);  // of the lowest bit
        const auto significand = static_cast<std::uint32_t>((1u << 23) | (random() & 0x7FFFFF));
        const console::Unsigned128 midpoint = static_cast<console::Unsigned128>(2 * significand + 1)
                                              << (exponent - 1);
        const std::string digits = decimal(midpoint);
        const std::size_t cut_digits = digits.size() - 18;
        const std::string text = digits.substr(0, 18) + "e" + std::to_string(cut_digits);
        console::Unsigned128 cut = midpoint;
        console::Unsigned128 scale = 1;
        for (std::size_t d = 0; d < cut_digits; ++d) {
            scale *= 10;
        }
        cut -= midpoint % scale;

        const console::Unsigned128 unit = console::Unsigned128{1} << (bit_length(midpoint) - 64);
        const console::Unsigned128 shortfall = midpoint - cut;
        const bool onto_midpoint =
            2 * shortfall < unit || (2 * shortfall == unit && (midpoint / unit) % 2 == 0);
        const float lower = std::ldexp(static_cast<float>(significand), exponent);
        const float upper = std::ldexp(static_cast<float>(significand + 1), exponent);
        const float expected = onto_midpoint && significand % 2 == 1 ? upper : lower;

        const Outcome outcome = read_from(text);
        ASSERT_TRUE(same_single(outcome.number, expected))
            << text << " read as " << std::hexfloat << outcome.number << ", not " << expected;
        if (std::strtof(text.c_str(), nullptr) != expected) {
            ++differences;
        }
    }
    EXPECT_GT(differences, 0);
}

// The first step takes shortcuts where one exact operation suffices; glibc's strtold,
// which converts exactly, must agree with every one of them.
TEST(RealReading, ExtendedStepAgreesWithStrtold) {
    std::mt19937_64 random(11);
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t significand = random() % 1'000'000'000'000'000'000 >> (random() % 60);
        const std::int64_t exponent = static_cast<std::int64_t>(random() % 121) - 60;
        const std::string text = std::to_string(significand) + "e" + std::to_string(exponent);
        ASSERT_EQ(console::extended_from_decimal(significand, exponent),
                  std::strtold(text.c_str(), nullptr))
            << text;
    }
}

std::string rest_of(console::Input& input) {
    std::string rest;
    for (int byte = input.peek(); byte != console::Input::end; byte = input.peek()) {
        rest.push_back(static_cast<char>(byte));
        input.advance();
    }
    return rest;
}

TEST(RealReading, AtEveryChunkEdgeTheBlockScanAgreesWithTheByteScan) {
    std::string long_digits = "0.";
    for (int i = 0; i < 1500; ++i) {
        long_digits += static_cast<char>('0' + i * 7 % 10);
        if (i % 97 == 0) {
            long_digits += '\r';  // dropped in the middle of the digits
        }
    }
    const std::string numbers[] = {
        "123456.789e+12 7",
        "-0.000000000000000000000123456789012345678901e-3x",
        "31415926535897932384626433832795028841971.5",
        "1\r2\r\r3.4\r5e\r1\r0",
        "+INF 5",
        "-NAN",
        "+IN5",
        "1.5E",
        "1e+",
        ".e5",
        std::string("99999999999999999999\x1A") + "5",
        long_digits + "e-7 1",
    };
    for (const auto& number : numbers) {
        for (std::size_t offset = 480; offset <= 513; ++offset) {
            const std::string text = std::string(offset, ' ') + number;
            for (const auto source :
                 {console::Input::Source::file, console::Input::Source::terminal}) {
                console::Input by_block(text, source);
                console::Input by_byte(text, source);
                console::OneByteAtATime one_at_a_time(by_byte);
                const auto block_scan = console::scan_real(by_block);
                const auto byte_scan = console::scan_real(one_at_a_time);
                const std::string where = number.substr(0, 20) + " at " + std::to_string(offset);
                ASSERT_EQ(block_scan.has_value(), byte_scan.has_value()) << where;
                if (block_scan) {
                    EXPECT_EQ(block_scan->kind, byte_scan.value().kind) << where;
                    EXPECT_EQ(block_scan->negative, byte_scan.value().negative) << where;
                    EXPECT_EQ(block_scan->significand, byte_scan.value().significand) << where;
                    EXPECT_EQ(block_scan->decimal_exponent, byte_scan.value().decimal_exponent)
                        << where;
                }
                EXPECT_EQ(rest_of(by_block), rest_of(by_byte)) << where;
            }
        }
    }
}

TEST(RealReading, CountsAnyNumberOfDigitsInOnePass) {
    const std::string zeros(2'000'000, '0');
    const std::string exponent_digits(1000, '9');
    const struct {
        std::string input;
        float number;
    } cases[] = {
        {"1" + zeros, infinity},
        {"1" + zeros + "e-2000000", 1.0f},
        {"0." + zeros + "1e2000001", 1.0f},
        {"0." + zeros + "1", 0.0f},
        {"0." + std::string(2'000'000, '3'), 0x1.555556p-2f},
        {std::string(2'000'000, '3') + "e-1999999", 0x1.aaaaaap+1f},
        {"1e" + exponent_digits, infinity},
        {"-1e-" + exponent_digits, -0.0f},
        {"5e-" + std::string(1000, '0') + "1", 0.5f},
        {"1" + zeros + "e-" + exponent_digits, 0.0f},
    };
    for (const auto& c : cases) {
        const Outcome outcome = read_from(c.input + "x");
        EXPECT_TRUE(outcome.read);
        EXPECT_TRUE(same_single(outcome.number, c.number))
            << c.input.substr(0, 20) << "... read as " << std::hexfloat << outcome.number;
        EXPECT_EQ(outcome.pending, "x");
    }
}

}  // namespace
