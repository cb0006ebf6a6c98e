// The exercises on a non-blocking standard input whose writer is slow: "nothing yet" is
// waited out, so they read exactly what they read from an ordinary pipe, and the end of
// the input is still the writer closing its end.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/process.h"

namespace {

struct Case {
    const char* program_variable;
    // A shell command whose output comes late, in pieces.
    std::string slow_writer;
    // The same bytes all at once.
    std::string bytes;
};

TEST(NonblockingInput, ALateAnswerIsWaitedForAndTheEndStaysTheEnd) {
    const Case cases[] = {
        {"NAMEDEMO", "sleep 0.5; printf '12 Hans\\n13 Meier\\n'", "12 Hans\n13 Meier\n"},
        {"NAMEDEMO", "sleep 0.3; printf 'Hans\\n'; sleep 0.3; printf 'Meier\\n'", "Hans\nMeier\n"},
        {"ARITHDEMO", "sleep 0.3; printf '3'; sleep 0.3; printf '.5\\n4\\n'", "3.5\n4\n"},
        // Nothing ever comes: the program meets the end as it does on an empty pipe.
        {"NAMEDEMO", "sleep 0.3", ""},
    };
    const std::string wrapper = test_support::program_path("NONBLOCKING_STDIN");
    for (const auto& c : cases) {
        const std::string program = test_support::program_path(c.program_variable);
        const auto expected = test_support::run_process(program, c.bytes);
        std::string pipeline = "(" + c.slow_writer + ") | '";
        pipeline += wrapper + "' '";
        pipeline += program + "'";
        const auto result = test_support::run_process(
            "/bin/sh", "", {}, test_support::StdinKind::pipe, {"-c", pipeline});
        EXPECT_EQ(result.out, expected.out) << pipeline;
        EXPECT_EQ(result.err, expected.err) << pipeline;
        EXPECT_EQ(result.exit_code, expected.exit_code) << pipeline;
    }
}

}  // namespace
