// The two number readers: value, success, and the byte each leaves pending.
#include "exercises/console/numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using console::Input;

// Runs both number readers over tables of inputs and compares three things through one shared
// `check`: whether the read succeeded, the number stored and the byte left pending. The pending
// byte counts as much as the value, because the next read starts there; one test shows this by
// reading twice from the same input.
struct Case {
    std::string input;
    bool read;
    std::int32_t number;  // the value after the read; 77 when it kept its start value
    int pending;          // the byte left for the next read
};

// No successful row expects 77, so finding it afterwards shows that a failed read left the
// variable alone.
constexpr std::int32_t start_value = 77;

template <typename Reader>
void check(Reader reader, const Case& c) {
    Input input(c.input);
    std::int32_t number = start_value;
    EXPECT_EQ(reader(input, number), c.read) << '"' << c.input << '"';
    EXPECT_EQ(number, c.number) << '"' << c.input << '"';
    EXPECT_EQ(input.peek(), c.pending) << '"' << c.input << '"';
}

TEST(ReadInt32, WrapsAt32BitsAndStopsRightAfterTheDigitThatOverflows) {
    // 4294967295 has all 32 bits set and reads as -1, or 1 after a "-". Of eleven nines the tenth
    // digit passes 2^32 - 1, so the eleventh stays pending. After 509 blanks the first chunk ends
    // behind "-12", and "345" comes from the second. In "1\r2" the stream drops the CR before the
    // reader sees it, which joins the digits to 12.
    const Case cases[] = {
        {"5\n", true, 5, '\n'},
        {" \t\n\v\f\r\n  -3 x", true, -3, ' '},
        {"+7", true, 7, Input::end},
        {"007", true, 7, Input::end},
        {"2147483647", true, 2147483647, Input::end},
        {"2147483648", true, INT32_MIN, Input::end},
        {"-2147483648", true, INT32_MIN, Input::end},
        {"4294967295", true, -1, Input::end},
        {"-4294967295", true, 1, Input::end},
        {"4294967296", true, INT32_MAX, Input::end},
        {"-4294967296", true, INT32_MIN, Input::end},
        {"99999999999", true, INT32_MAX, '9'},
        {"-99999999999 ", true, INT32_MIN, '9'},
        {"00000000000000000000042", true, 42, Input::end},
        {"12abc", true, 12, 'a'},
        {"abc", false, start_value, 'a'},
        {"- 5", false, start_value, ' '},
        {"+-5", false, start_value, '-'},
        {"-", false, start_value, Input::end},
        {"", false, start_value, Input::end},
        {"   \n\n", false, start_value, Input::end},
        {"\x80"
         "5",
         false, start_value, 0x80},
        {std::string(600, ' ') + "123", true, 123, Input::end},
        {std::string(509, ' ') + "-12345 ", true, -12345, ' '},  // across the chunk boundary
        {"12\x1A"
         "34",
         true, 12, Input::end},
        {"1\r2", true, 12, Input::end},
    };
    for (const auto& c : cases) {
        check(console::read_int32, c);
    }
}

TEST(ReadInt32, TheDigitLeftPendingIsTheNextNumber) {
    // The first read takes ten nines and stops; the second finds the eleventh and reads it as 9.
    Input input("99999999999\n");
    std::int32_t first = 0;
    std::int32_t second = 0;
    ASSERT_TRUE(console::read_int32(input, first));
    ASSERT_TRUE(console::read_int32(input, second));
    EXPECT_EQ(first, INT32_MAX);
    EXPECT_EQ(second, 9);
}

TEST(ReadWholeNumber, TakesEveryDigitAndHoldsTooLargeValuesAtTheEnds) {
    // At the last digit of 2147483649 the magnitude is 214748364, above (2^31 - 9) / 10 =
    // 214748363, so it is held at 2^31; an 8 there gives 2^31 exactly. Both therefore end at the
    // same limit, with either sign. The 5000 nines show that digits are still taken once the value
    // is held, as "!" is what stays pending.
    const Case cases[] = {
        {"5x", true, 5, 'x'},
        {"\n\n  30\n", true, 30, '\n'},
        {"+7", true, 7, Input::end},
        {"007", true, 7, Input::end},
        {"-5", true, -5, Input::end},
        {"2147483647", true, INT32_MAX, Input::end},
        {"2147483648", true, INT32_MAX, Input::end},
        {"-2147483648", true, INT32_MIN, Input::end},
        {"-2147483649", true, INT32_MIN, Input::end},
        {"4294967326", true, INT32_MAX, Input::end},  // 30 more than 2^32: no wrap into range
        {"12345678901234567890", true, INT32_MAX, Input::end},
        {std::string(5000, '9') + "!", true, INT32_MAX, '!'},
        {"-" + std::string(5000, '9'), true, INT32_MIN, Input::end},
        {"x5", false, start_value, 'x'},
        {"+", false, start_value, Input::end},
        {"", false, start_value, Input::end},
    };
    for (const auto& c : cases) {
        check(console::read_whole_number, c);
    }
}

}  // namespace
