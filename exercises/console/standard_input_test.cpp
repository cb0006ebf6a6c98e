// Standard input as other processes share it: a file read in 512-byte blocks, so that
// the next program goes on behind the last block taken; and a non-blocking pipe whose
// writer is slow, where "nothing yet" is waited out, so the exercises read exactly what
// they read from an ordinary pipe and the end is still the writer closing its end.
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

TEST(StandardInput, ALateAnswerIsWaitedForAndTheEndStaysTheEnd) {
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

TEST(StandardInput, AFileIsTakenIn512ByteBlocksAndTheNextProgramGoesOnBehindThem) {
    const std::string tail = std::string(1000, 'x') + "END";
    const struct {
        std::string bytes;
        std::size_t blocks_taken;
    } cases[] = {
        {"3 4\n" + tail, 1},
        {"3\r\n4\r\n" + tail, 1},
        {std::string(508, ' ') + "3.25 4\n" + tail, 2},  // the first number spans two blocks
        {"3 " + std::string(600, '\r') + "4\n" + tail, 2},
        {"3 4\x1A" + tail, 1},
    };
    for (const auto& c : cases) {
        const auto result =
            test_support::run_process("/bin/sh", c.bytes, {}, test_support::StdinKind::file,
                                      {"-c", "\"$ARITHDEMO\" >/dev/null; cat"});
        EXPECT_EQ(result.out, c.bytes.substr(512 * c.blocks_taken)) << c.bytes.substr(0, 12);
        EXPECT_EQ(result.exit_code, 0);
    }
}

}  // namespace
