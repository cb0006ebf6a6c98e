// The reading exercises under input no user would type: nothing, binary bytes, NUL bytes,
// and lines of 100 MB. None may crash, hang or grow with its input.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/support/process.h"
#include "tests/support/sanitizers.h"

namespace {

constexpr bool sanitized = test_support::built_with_sanitizers;

// A plain C program takes about 1.5 MB; the sanitizers' shadow memory takes far more,
// so there only the growth with the input is judged.
constexpr long peak_rss_limit_kb = 10L * 1024;
constexpr long growth_limit_kb = 2L * 1024;
constexpr std::size_t long_line_bytes = std::size_t{100} * 1024 * 1024;

std::string binary_bytes() {
    std::string bytes(std::size_t{64} * 1024, '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;  // any spread of all 256 values does
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

struct Program {
    const char* name;
    const char* prompt;
};

const Program programs[] = {
    {"cmpdemo", "Gib die erste Zahl ein!  "},
    {"namedemo", "Hallo, Typ!\r\nWie lautet dein Vorname? "},
    {"factdemo", "Bitte 'ne Zahl zwischen 2 und 30 eingeben: "},
};

// One test a program: each feeds hundreds of megabytes, so that a parallel run spreads
// them over the cores.
class BadInput : public testing::TestWithParam<Program> {};

TEST_P(BadInput, NeverCrashesHangsOrGrowsWithTheInput) {
    const std::string inputs[] = {
        "",
        binary_bytes(),
        std::string(std::size_t{64} * 1024, '\0'),
        std::string(long_line_bytes, '9'),
        std::string(long_line_bytes, 'x'),
        "-" + std::string(long_line_bytes, '7') + "\n",
    };
    const Program& program = GetParam();
    const std::string path = test_support::program_path(program.name);
    const long baseline_kb = test_support::run({.program = path}).max_rss_kb;
    ASSERT_GT(baseline_kb, 0);
    for (const auto& input : inputs) {
        const auto result = test_support::run({.program = path, .input = input});
        const long peak_rss_kb = result.max_rss_kb;
        const std::string label =
            std::string(program.name) + " with " + std::to_string(input.size()) + " bytes";
        EXPECT_EQ(result.exit_code, 0) << label;
        EXPECT_EQ(result.err, "") << label;
        EXPECT_TRUE(result.out.starts_with(program.prompt)) << label;
        EXPECT_LE(peak_rss_kb, baseline_kb + growth_limit_kb) << label;
        if (!sanitized) {
            EXPECT_LE(peak_rss_kb, peak_rss_limit_kb) << label;
        }
    }
}

std::string program_name(const testing::TestParamInfo<Program>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Readers, BadInput, testing::ValuesIn(programs), program_name);

TEST(BadInputLines, HundredMegabyteLinesReadByTheRules) {
    const std::string digits(long_line_bytes, '9');
    const std::string letters(long_line_bytes, 'x');
    const std::string path_fact = test_support::program_path("factdemo");
    EXPECT_TRUE(test_support::run({.program = path_fact, .input = digits})
                    .out.ends_with("\r\nZwischen 2 und 30 habe ich gesagt. \x99rks.\r\n"));

    const std::string path_name = test_support::program_path("namedemo");
    const std::string word_21(21, 'x');
    EXPECT_TRUE(test_support::run({.program = path_name, .input = letters + "\nMeier\n"})
                    .out.ends_with("also " + word_21 +
                                   " Meier!\r\nWu\xE1test du eigentlich, da\xE1 "
                                   "dein Name genau 27 Zeichen lang ist?"));

    const std::string path_cmp = test_support::program_path("cmpdemo");
    EXPECT_TRUE(test_support::run({.program = path_cmp, .input = digits})
                    .out.ends_with("Bedingungen:\r\nZahl 1 ist gleich Zahl 2.\r\n"
                                   "Zahl 1 ist kleiner oder gleich Zahl 2.\r\n"
                                   "Zahl 1 ist gr\x94\xE1"
                                   "er oder gleich Zahl 2.\r\n"));
}

}  // namespace
