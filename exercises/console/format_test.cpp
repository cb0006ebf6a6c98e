// The formatted output as it reaches a pipe: conversions, CR LF, and the 512-byte blocks.
#include "exercises/console/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include <sys/ioctl.h>
#include <unistd.h>

#include "exercises/console/output.h"

namespace {

// Runs the formatter against a real pipe and compares the bytes that come out at the read end.
// Each test gets a fresh pipe; an Output writes to one end, is flushed, and the other end is then
// drained into a string. Formats that match their values go through the compile-time checked call,
// the others through the run-time one. The static assertions cover the compile-time check itself,
// so a wrong answer there stops the build.
class PipeOutput : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(pipe(ends_), 0); }
    void TearDown() override {
        close(ends_[0]);
        close(ends_[1]);
    }

    // FIONREAD gives the count without taking bytes out, so a test can look at the pipe between
    // two prints.
    int waiting_bytes() const {
        int count = 0;
        ioctl(ends_[0], FIONREAD, &count);
        return count;
    }

    std::string take_written() {
        std::string text(static_cast<std::size_t>(waiting_bytes()), '\0');
        // Reading an empty pipe would block for good, since this process still holds the write end
        // open.
        if (!text.empty()) {
            EXPECT_EQ(read(ends_[0], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        }
        return text;
    }

    template <typename... Args>
    std::string printed(console::FormatString<std::type_identity_t<Args>...> format,
                        const Args&... args) {
        console::Output out(ends_[1]);
        console::print(out, format, args...);
        // A short text stays in the Output until the flush; without it the pipe would still be
        // empty here.
        EXPECT_TRUE(out.flush());
        return take_written();
    }

    // The run-time path, for formats that `print` refuses to compile.
    template <typename... Args>
    std::string printed_unchecked(std::string_view format, const Args&... args) {
        // The extra empty value keeps the array from having zero length when there are no
        // arguments; the span leaves it out.
        const console::FormatArg converted[] = {console::FormatArg(args)..., console::FormatArg()};
        console::Output out(ends_[1]);
        console::print_formatted(out, format,
                                 std::span<const console::FormatArg>(converted, sizeof...(Args)));
        EXPECT_TRUE(out.flush());
        return take_written();
    }

    int ends_[2] = {-1, -1};
};

TEST_F(PipeOutput, ConversionsPrintTheirValuesAndLineFeedsGoOutAsCrLf) {
    // The product has 33 digits, too many for 64 bits, so it takes the 128-bit branch of
    // put_unsigned.
    const console::Unsigned128 factorial_30 =
        console::Unsigned128{265252859812191058ull} * 1000000000000000ull;
    EXPECT_EQ(printed("Summe: %d\n", std::int16_t{20}), "Summe: 20\r\n");
    EXPECT_EQ(printed("a=%d b=%d", std::int8_t{-128}, std::numeric_limits<std::int32_t>::min()),
              "a=-128 b=-2147483648");
    EXPECT_EQ(printed("%d|%d", 0, std::numeric_limits<std::int32_t>::max()), "0|2147483647");
    EXPECT_EQ(printed("%u|%u", std::uint8_t{255}, factorial_30),
              "255|265252859812191058000000000000000");
    EXPECT_EQ(printed("%u", ~console::Unsigned128{0}), "340282366920938463463374607431768211455");
    EXPECT_EQ(printed("Du hei\xE1t also %s!\n", "J\x81rgen Gro\xE1"),
              "Du hei\xE1t also J\x81rgen Gro\xE1!\r\n");
    EXPECT_EQ(printed("\n\n"), "\r\n\r\n");
}

TEST_F(PipeOutput, UnknownOrUnfedConversionsStandAsWritten) {
    EXPECT_EQ(printed_unchecked("100%% %x %d %s %"), "100% %x %d %s %");
    // The 7 is used up by "%s" although it does not fit, so "%d" meets "text" and fails too.
    EXPECT_EQ(printed_unchecked("%s=%d", 7, "text"), "%s=%d");
}

// What `print` accepts while compiling; a format it refuses does not build (the
// print_format_mismatch tests compile such calls).
using console::Unsigned128;
using console::format_rules::matches;
static_assert(matches<>("Hallo, Typ!\n") && matches<>("100%%") && matches<>(""));
static_assert(matches<std::int8_t, std::int16_t, int>("%d %d %d"));
static_assert(matches<std::uint8_t, unsigned, Unsigned128>("%u%u%u"));
static_assert(matches<const char*, char[22], double>("%s %s %.2f"));
// A value of another type, one too few or too many, and a "%" that starts no conversion.
static_assert(!matches<unsigned>("%d") && !matches<int>("%u") && !matches<int>("%s"));
static_assert(!matches<const char*>("%d") && !matches<double>("%d") && !matches<int>("%.2f"));
static_assert(!matches<int>("%d %d") && !matches<int, int>("%d") && !matches<>("%d"));
static_assert(!matches<>("%x") && !matches<>("100%") && !matches<int>("%5d"));

TEST_F(PipeOutput, FileOutputGoesInFullBlocksOf512BytesAndTheRestAtFlush) {
    console::Output out(ends_[1]);
    const std::string line(299, 'x');
    console::print(out, "%s\n", line.c_str());  // 301 bytes on the stream
    EXPECT_EQ(waiting_bytes(), 0);
    console::print(out, "%s\n", line.c_str());
    // Two lines make 602 bytes: one block of 512 has gone out and 90 wait for the flush.
    EXPECT_EQ(waiting_bytes(), 512);
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(take_written(), line + "\r\n" + line + "\r\n");
}

}  // namespace
