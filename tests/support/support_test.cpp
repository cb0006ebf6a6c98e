// The harness's test layer, against programs every machine has, so that a fault in it is
// not mistaken for a fault of the suite: what the core reports (support_core_test.cpp)
// must fail the test here.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "tests/support/process.h"
#include "tests/support/pty.h"

namespace {

using test_support::PtySession;
using test_support::run;
using test_support::StdinKind;

TEST(RunProcess, FeedsStdinAndCollectsBothStreamsAndTheStatus) {
    // The three parts of the script each go to a different field of the result, so a mix-up of the
    // streams would show.
    const auto result = run({.program = "/bin/sh",
                             .args = {"-c", "cat; printf \"$GREETING\" >&2; exit 7"},
                             .input = "in",
                             .env = {"GREETING=hi"}});
    EXPECT_EQ(result.out, "in");
    EXPECT_EQ(result.err, "hi");
    EXPECT_EQ(result.exit_code, 7);
    EXPECT_GT(result.max_rss_kb, 0);
}

TEST(RunProcess, GivesStdinAsARegularFileOrClosed) {
    EXPECT_EQ(run({.program = "/bin/sh",
                   .args = {"-c", "test -f /dev/stdin && cat"},
                   .input = "x",
                   .kind = StdinKind::file})
                  .out,
              "x");
    // With descriptor 0 closed cat fails with status 1, which echo prints; an empty but open input
    // would give 0.
    EXPECT_EQ(run({.program = "/bin/sh",
                   .args = {"-c", "cat 2>/dev/null; echo $?"},
                   .kind = StdinKind::closed})
                  .out,
              "1\n");
}

// Started on the test's own output instead, the program would write into the test's log
// and leave the result empty as if it had written nothing.
TEST(RunProcess, AnOutputFileThatCannotBeOpenedStartsNoProgram) {
    const auto result = run(
        {.program = "/bin/echo", .args = {"lost"}, .stdout_path = "/nonexistent/directory/out"});
    EXPECT_EQ(result.exit_code, 127);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "cannot open standard output /nonexistent/directory/out\n");
}

TEST(RunProcess, MovesLargeAmountsBothWaysWithoutDeadlock) {
    // 8 MiB is far more than a pipe holds, so cat stalls on its output unless it is read while the
    // input is still being fed.
    const std::string big(8 << 20, 'x');
    EXPECT_EQ(run({.program = "/bin/cat", .input = big}).out.size(), big.size());
}

TEST(RunProcess, PeakMemoryIsTheChildsOwnNotTheTestProcesss) {
    // The test process holds 64 MiB while the child runs; the child itself stays small.
    std::string held(64 << 20, 'x');
    const auto result = run({.program = "/bin/sh", .args = {"-c", "sleep 0.3"}});
    EXPECT_GT(result.max_rss_kb, 0);
    // 16 MiB, a quarter of what the test holds: counting the test's pages would break the limit.
    EXPECT_LT(result.max_rss_kb, 16 * 1024) << "held " << held.size() << " bytes";
}

TEST(RunProcess, ChangesTheEnvironmentForTheChildAlone) {
    ASSERT_EQ(std::getenv("SUITE_TEST_ONLY"), nullptr);
    // The shell's ${NAME-unset} prints "unset" only for a variable that does not exist, so an
    // empty one would not pass as removed.
    const auto result =
        run({.program = "/bin/sh",
             .args = {"-c", "printf '%s,%s' \"$SUITE_TEST_ONLY\" \"${SUITE_BIN_DIR-unset}\""},
             .env = {"SUITE_TEST_ONLY=child", "SUITE_BIN_DIR"}});
    EXPECT_EQ(result.out, "child,unset");
    EXPECT_EQ(std::getenv("SUITE_TEST_ONLY"), nullptr);
    EXPECT_NE(std::getenv("SUITE_BIN_DIR"), nullptr);
}

TEST(RunProcess, AProgramPastItsTimeIsKilledWithWhatItStartedAndTheTestFails) {
    // Declared outside the macro so that the result can be checked after the expected failure.
    test_support::ProcessResult result;
    const auto started = std::chrono::steady_clock::now();
    // The shell's child holds the output open: it must die with the shell.
    EXPECT_NONFATAL_FAILURE(result = run({.program = "/bin/sh",
                                          .args = {"-c", "sleep 30; echo late"},
                                          .timeout = std::chrono::milliseconds(300)}),
                            "did not end within 300 ms");
    EXPECT_EQ(result.exit_code, -SIGKILL);
    // Well short of the 30 seconds for which a surviving sleep would keep the output open.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// A program that held an end of a terminal the test holds would keep that terminal from
// ever hanging up while the program lives.
TEST(RunProcess, AProgramInheritsNoneOfTheTestsTerminals) {
    test_support::PseudoTerminal terminal;
    PtySession session("/bin/cat");
    const char* terminal_name = ttyname(terminal.terminal_fd());
    ASSERT_NE(terminal_name, nullptr);
    const auto held = run({.program = "/bin/ls", .args = {"-l", "/proc/self/fd/"}}).out;
    EXPECT_EQ(held.find(std::string(terminal_name) + "\n"), std::string::npos) << held;
    EXPECT_EQ(held.find("ptmx"), std::string::npos) << held;
}

TEST(PtySession, TypedLineIsEchoedAndRead) {
    PtySession session("/bin/sh");
    // The sum is there for the echo's sake: the terminal echoes the typed line with $((6*7)) in
    // it, so "ready-42" can only come from the shell having run it.
    session.type("echo ready-$((6*7))\n");
    EXPECT_TRUE(session.wait_for("ready-42"));
    // Once the line is done, the shell should be asleep reading the next one.
    EXPECT_TRUE(session.is_waiting_for_input());
    session.type("exit 5\n");
    EXPECT_EQ(session.wait_exit(), 5);
}

TEST(PtySession, AProgramThatCannotStartFailsTheTestAndEndsAsATimeOut) {
    EXPECT_NONFATAL_FAILURE(
        {
            PtySession session("no-such-program-of-the-suite");
            EXPECT_FALSE(session.wait_for("x", std::chrono::milliseconds(0)));
            EXPECT_EQ(session.output(), "");
            EXPECT_EQ(session.wait_exit(), -1000);
        },
        "no-such-program-of-the-suite is not on PATH");
}

}  // namespace
