// The four operations in extended precision: which conditions trap, and results that show
// the rounding to 64 bits before the rounding to double.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include <fpu_control.h>

#include "exercises/console/unsigned128.h"
#include "exercises/real_numbers/float_arithmetic.h"
#include "exercises/real_numbers/float_error.h"

namespace {

using console::compute_extended;
using console::FloatOperation;
using console::FloatTrap;
using console::Unsigned128;

constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

TEST(FloatArithmetic, InvalidOperationAndDivisionByZeroTrapAndNothingElse) {
    struct Case {
        FloatOperation operation;
        float left;
        float right;
        FloatTrap trap;
    };
    // 1e-45f becomes the smallest denormal single. Its square lies far below double range and
    // becomes zero, yet underflow is not a trap. Infinity over zero is an exact infinity by the
    // IEEE rules, so it does not count as a division by zero.
    const Case cases[] = {
        {FloatOperation::divide, 0.0f, 0.0f, FloatTrap::domain},
        {FloatOperation::subtract, infinity, infinity, FloatTrap::domain},
        {FloatOperation::add, infinity, -infinity, FloatTrap::domain},
        {FloatOperation::multiply, 0.0f, infinity, FloatTrap::domain},
        {FloatOperation::divide, -infinity, infinity, FloatTrap::domain},
        {FloatOperation::divide, 1.0f, 0.0f, FloatTrap::divide_by_zero},
        {FloatOperation::divide, -1e-45f, -0.0f, FloatTrap::divide_by_zero},
        // An infinite dividend over zero, NaN operands, underflow, a denormal operand and
        // inexact results pass.
        {FloatOperation::divide, infinity, 0.0f, FloatTrap::none},
        {FloatOperation::divide, nan, 0.0f, FloatTrap::none},
        {FloatOperation::subtract, nan, nan, FloatTrap::none},
        {FloatOperation::multiply, nan, infinity, FloatTrap::none},
        {FloatOperation::multiply, 1e-45f, 1e-45f, FloatTrap::none},
        {FloatOperation::divide, 1.0f, 3.0f, FloatTrap::none},
        // The extremes of two singles stay within double range.
        {FloatOperation::multiply, 3.4e38f, 3.4e38f, FloatTrap::none},
        {FloatOperation::divide, 3.4e38f, 1e-45f, FloatTrap::none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compute_extended(c.operation, c.left, c.right).trap, c.trap)
            << static_cast<int>(c.operation) << " " << c.left << " " << c.right;
    }
    // The sign of the zero still counts: the quotient is minus infinity, and no trap is reported.
    EXPECT_EQ(compute_extended(FloatOperation::divide, infinity, -0.0f).value,
              -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(compute_extended(FloatOperation::add, -nan, 2.0f).value));
    // A NaN operand is passed on with its sign, which a comparison of values could not show.
    EXPECT_TRUE(std::signbit(compute_extended(FloatOperation::add, -nan, 2.0f).value));
    // The product of two 24-bit significands has at most 48 bits, so it is exact in double as well
    // and the two sides must agree.
    EXPECT_EQ(compute_extended(FloatOperation::multiply, 3.4e38f, 3.4e38f).value,
              static_cast<double>(3.4e38f) * static_cast<double>(3.4e38f));
}

TEST(FloatArithmetic, TheEnvironmentIsSetWhateverItWasAndStaleFlagsDoNotTrap) {
    // Both settings are spoiled first, the rounding direction here and the x87 precision below, so
    // that the checks cannot pass on the defaults alone.
    std::fesetround(FE_UPWARD);  // x87 and SSE alike
    fpu_control_t control = 0;
    _FPU_GETCW(control);
    // The extended setting has both bits of the precision field set, so its complement clears the
    // field before the double setting goes in.
    control = static_cast<fpu_control_t>((control & ~_FPU_EXTENDED) | _FPU_DOUBLE);
    _FPU_SETCW(control);

    console::set_extended_environment();
    // 1 + 2^-60 needs the 64-bit significand; -1/3 in single precision (SSE) rounds
    // away from zero only to nearest.
    const volatile long double one = 1.0L;
    // Volatile operands keep the compiler from working out the sum itself, which would say nothing
    // about the registers.
    const volatile long double tiny = 0x1p-60L;
    EXPECT_NE(one + tiny, 1.0L);
    const volatile float minus_one = -1.0f;
    const volatile float three = 3.0f;
    EXPECT_EQ(minus_one / three, -0x1.555556p-2f);

    // Flags left over from earlier work must not be taken for a trap of the next operation.
    std::feraiseexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    EXPECT_EQ(compute_extended(FloatOperation::add, 1.0f, 2.0f).trap, FloatTrap::none);
    // A flag raised by the operation itself is still reported after the clearing.
    EXPECT_EQ(compute_extended(FloatOperation::divide, 1.0f, 0.0f).trap, FloatTrap::divide_by_zero);
}

TEST(FloatArithmetic, ReportWordsAreTheProgramsOwn) {
    EXPECT_STREQ(console::float_trap_word(FloatTrap::domain), "Domain");
    EXPECT_STREQ(console::float_trap_word(FloatTrap::divide_by_zero), "Divide by 0");
    EXPECT_STREQ(console::float_trap_word(FloatTrap::overflow), "Overflow");
}

// An exact positive value `numerator` / `denominator` * 2^`exponent`, in whole numbers.
struct Exact {
    Unsigned128 numerator = 0;
    Unsigned128 denominator = 1;
    int exponent = 0;
};

// Gives the place of the highest set bit, counted from 1: 5 is binary 101 and gives 3, and zero
// gives 0.
int bit_length(Unsigned128 value) {
    int length = 0;
    for (; value != 0; value >>= 1) {
        ++length;
    }
    return length;
}

// Rounds to `bits` significant bits, to nearest, ties to even; the result is exact again.
Exact round_to_bits(const Exact& value, int bits) {
    const Unsigned128 whole = value.numerator / value.denominator;
    // Remembers that the division left a remainder, which the whole part no longer shows.
    const bool sticky = value.numerator % value.denominator != 0;
    const int dropped = bit_length(whole) - bits;
    if (dropped <= 0) {
        return value;  // fits: the value is a whole number (every caller's is then)
    }
    // The weight of the lowest bit that is kept. For 11 (binary 1011) and 3 bits, one bit is
    // dropped: unit 2, kept 5, rest 1, half 1. That is a tie with an odd 5, so it goes up to 6,
    // which stands for 12.
    const Unsigned128 unit = Unsigned128{1} << dropped;
    Unsigned128 kept = whole >> dropped;
    const Unsigned128 rest = whole & (unit - 1);
    const Unsigned128 half = unit >> 1;
    // With a remainder, a rest of exactly half is really more than half, so it is no tie and goes
    // up.
    if (rest > half || (rest == half && (sticky || kept % 2 == 1))) {
        // A carry may make the number one bit longer, as from 7 to 8, but the result is then a
        // power of two and still fits.
        ++kept;
    }
    return Exact{kept, 1, value.exponent + dropped};
}

// Ignores the denominator, so the value must be whole, and exact only if the numerator fits 53
// bits; callers round to 53 first.
double to_double(const Exact& value) {
    return std::ldexp(static_cast<double>(value.numerator), value.exponent);
}

// A 24-bit significand shifted by 100 takes 124 of the 128 bits. The whole quotient of two such
// significands then has 100 or 101 bits, well beyond the 64 that the first rounding keeps.
constexpr int scale_bits = 100;

// A random single of at least 1 with a full 24-bit significand: significand * 2^exponent.
struct Single {
    std::uint32_t significand = 0;
    int exponent = 0;
    // The significand is below 2^24, so the conversion to float loses nothing.
    float value() const { return std::ldexp(static_cast<float>(significand), exponent); }
};

// Bit 23 is always set and the 23 bits below it are random. The exponent runs from the lowest one
// up to, but not including, the lowest plus the span.
Single random_single(std::mt19937_64& random, int lowest_exponent, int exponent_span) {
    return Single{
        static_cast<std::uint32_t>((1u << 23) | (random() & 0x7FFFFF)),
        lowest_exponent + static_cast<int>(random() % static_cast<unsigned>(exponent_span))};
}

TEST(FloatArithmetic, QuotientsAreRoundedToExtendedFirst) {
    // The fixed seed gives the same operands in every run, so a failure can be repeated.
    std::mt19937_64 random(3);
    int differences = 0;
    for (int i = 0; i < 100000; ++i) {
        const Single left = random_single(random, 0, 60);
        const Single right = random_single(random, -30, 30);
        // The exponent takes the shift of the numerator back out, so the value is exactly left /
        // right.
        const Exact exact{Unsigned128{left.significand} << scale_bits, right.significand,
                          left.exponent - right.exponent - scale_bits};
        // What the x87 path must give: 64 bits first, then 53. If the first rounding lands on a
        // tie between two doubles, the second goes to the even one, though the exact value may lie
        // nearer to the other.
        const double twice = to_double(round_to_bits(round_to_bits(exact, 64), 53));
        const double once = to_double(round_to_bits(exact, 53));
        const auto result = compute_extended(FloatOperation::divide, left.value(), right.value());
        ASSERT_EQ(result.value, twice) << left.value() << " / " << right.value();
        // Counts the operands for which the two ways differ. Without some of these the test would
        // also pass for arithmetic done directly in double.
        differences += twice != once ? 1 : 0;
    }
    // About one quotient in four thousand.
    EXPECT_GT(differences, 5);
}

TEST(FloatArithmetic, SumsAreRoundedToExtendedFirst) {
    std::mt19937_64 random(5);
    int differences = 0;
    for (int i = 0; i < 200000; ++i) {
        const Single right = random_single(random, -20, 20);
        // 30 to 60 binary places apart: the exact sum needs 54 to 84 bits.
        const int apart = 30 + static_cast<int>(random() % 31);
        // A span of 1 leaves no choice of exponent, so the distance is exactly as drawn.
        const Single left = random_single(random, right.exponent + apart, 1);
        // Both operands are whole multiples of the right one's unit. Being at least 30 places
        // apart, their 24-bit significands do not overlap, and the sum takes at most 84 bits.
        const Exact exact{(Unsigned128{left.significand} << apart) + right.significand, 1,
                          right.exponent};
        // Up to 40 places apart the sum fits 64 bits and the first rounding changes nothing, so
        // only wider distances can add to the differences.
        const double twice = to_double(round_to_bits(round_to_bits(exact, 64), 53));
        const double once = to_double(round_to_bits(exact, 53));
        const auto result = compute_extended(FloatOperation::add, left.value(), right.value());
        ASSERT_EQ(result.value, twice) << left.value() << " + " << right.value();
        differences += twice != once ? 1 : 0;
    }
    EXPECT_GT(differences, 5);
}

}  // namespace
