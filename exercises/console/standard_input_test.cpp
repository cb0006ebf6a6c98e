// Standard input as other processes share it: a file read in 512-byte blocks, so that
// the next program goes on behind the last block taken; and a non-blocking pipe whose
// writer is slow, where "nothing yet" is waited out, so the exercises read exactly what
// they read from an ordinary pipe and the end is still the writer closing its end.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/process.h"

namespace {

struct Case {
    const char* program;
    // A shell command whose output comes late, in pieces.
    std::string slow_writer;
    // The same bytes all at once.
    std::string bytes;
};

TEST(StandardInput, ALateAnswerIsWaitedForAndTheEndStaysTheEnd) {
    const Case cases[] = {
        {"namedemo", "sleep 0.5; printf '12 Hans\\n13 Meier\\n'", "12 Hans\n13 Meier\n"},
        {"namedemo", "sleep 0.3; printf 'Hans\\n'; sleep 0.3; printf 'Meier\\n'", "Hans\nMeier\n"},
        {"arithdemo", "sleep 0.3; printf '3'; sleep 0.3; printf '.5\\n4\\n'", "3.5\n4\n"},
        // Nothing ever comes: the program meets the end as it does on an empty pipe.
        {"namedemo", "sleep 0.3", ""},
    };
    const std::string wrapper = test_support::program_path("nonblocking_stdin");
    for (const auto& c : cases) {
        const std::string program = test_support::program_path(c.program);
        const auto expected = test_support::run({.program = program, .input = c.bytes});
        std::string pipeline = "(" + c.slow_writer + ") | '";
        pipeline += wrapper + "' '";
        pipeline += program + "'";
        const auto result = test_support::run({.program = "/bin/sh", .args = {"-c", pipeline}});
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
            test_support::run({.program = "/bin/sh",
                               .args = {"-c", "\"$ARITHDEMO\" >/dev/null; cat"},
                               .input = c.bytes,
                               .kind = test_support::StdinKind::file,
                               .env = {"ARITHDEMO=" + test_support::program_path("arithdemo")}});
        EXPECT_EQ(result.out, c.bytes.substr(512 * c.blocks_taken)) << c.bytes.substr(0, 12);
        EXPECT_EQ(result.exit_code, 0);
    }
}

}  // namespace
