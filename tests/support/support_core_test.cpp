// The core of the harness alone, linked without the test layer: what fails there must
// come back as a value or an exception, never as a failure of the test that called it,
// since a plain program (a bench) has no test to fail.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "tests/support/child.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/spawn.h"
#include "tests/support/stderr_capture.h"

namespace {

using namespace std::chrono_literals;
using test_support::run_in_child;
using test_support::spawn_and_collect;
using test_support::TerminalProgram;

TEST(SpawnAndCollect, APastItsTimeIsKilledAndSaidInTheResultAlone) {
    const auto result = spawn_and_collect(
        {.program = "/bin/sh", .args = {"-c", "echo early; sleep 30"}, .timeout = 300ms});
    EXPECT_EQ(result.exit_code, -SIGKILL);
    EXPECT_EQ(result.out, "early\n");
    EXPECT_NE(result.failure.find("/bin/sh did not end within 300 ms"), std::string::npos)
        << result.failure;
}

// Without SUITE_BIN_DIR there is no probe to start the program with: the run says so
// rather than starting a program from wherever "peak_rss_probe" might resolve.
TEST(SpawnAndCollect, WithoutTheBuiltProgramsDirectoryNothingRunsAndTheResultSaysWhy) {
    const auto child = run_in_child([] {
        unsetenv("SUITE_BIN_DIR");
        try {
            (void)test_support::built_program_path("joydemo");
            return 1;
        } catch (const std::runtime_error& error) {
            if (std::string(error.what()).find("SUITE_BIN_DIR") == std::string::npos) {
                return 3;
            }
        }
        const auto result = spawn_and_collect({.program = "/bin/echo", .args = {"ran"}});
        const bool said = result.failure.find("SUITE_BIN_DIR") != std::string::npos;
        return result.out.empty() && said ? 0 : 2;
    });
    EXPECT_EQ(child.failure, "");
    EXPECT_EQ(child.exit_code, 0);
}

TEST(RunInChild, TheChildsEndComesBackAsAnExitCodeOrMinusTheSignal) {
    struct Case {
        const char* name;
        int (*body)();
        int exit_code;
    };
    const Case cases[] = {
        {"return", [] { return 7; }, 7},
        {"signal", [] { return std::raise(SIGTERM) == 0 ? 1 : 2; }, -SIGTERM},
        {"exception", []() -> int { throw std::runtime_error("in the child"); }, -SIGABRT},
    };
    for (const Case& c : cases) {
        const auto result = run_in_child(c.body);
        EXPECT_EQ(result.exit_code, c.exit_code) << c.name;
        EXPECT_EQ(result.failure, "") << c.name;
    }
}

TEST(RunInChild, WhatTheChildChangesStaysInTheChild) {
    const auto result = run_in_child([] {
        close(STDIN_FILENO);
        return setenv("SUITE_CHILD_ONLY", "1", 1) == 0 ? 0 : 1;
    });
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(std::getenv("SUITE_CHILD_ONLY"), nullptr);
    struct stat standard_input {};
    EXPECT_EQ(fstat(STDIN_FILENO, &standard_input), 0);
}

TEST(RunInChild, AChildPastItsTimeIsKilledAndSaidSo) {
    const auto started = std::chrono::steady_clock::now();
    const auto result = run_in_child([] { return sleep(30) == 0 ? 0 : 1; }, 200ms);
    EXPECT_EQ(result.exit_code, -SIGKILL);
    EXPECT_NE(result.failure.find("did not end within 200 ms"), std::string::npos)
        << result.failure;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

TEST(StandardErrorCapture, TakesWhatArrivesSinceTheLastTakeAndPutsStandardErrorBack) {
    struct stat before {};
    ASSERT_EQ(fstat(STDERR_FILENO, &before), 0);
    {
        test_support::StandardErrorCapture errors;
        std::fputs("first ", stderr);
        EXPECT_EQ(write(STDERR_FILENO, "line\n", 5), 5);
        EXPECT_EQ(errors.take(), "first line\n");
        EXPECT_EQ(errors.take(), "");
        // More than a pipe holds: neither blocked nor cut short.
        const std::string long_report(1 << 20, 'x');
        EXPECT_EQ(write(STDERR_FILENO, long_report.data(), long_report.size()),
                  static_cast<ssize_t>(long_report.size()));
        EXPECT_EQ(errors.take(), long_report);
    }
    struct stat after {};
    ASSERT_EQ(fstat(STDERR_FILENO, &after), 0);
    EXPECT_EQ(after.st_dev, before.st_dev);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST(StandardErrorRedirection, WritesGoToTheDescriptorUntilItsEndAndNoneIsLeftOpen) {
    struct stat before {};
    ASSERT_EQ(fstat(STDERR_FILENO, &before), 0);
    const int lowest_free = dup(STDIN_FILENO);
    ASSERT_GE(lowest_free, 0);
    close(lowest_free);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    {
        const test_support::StandardErrorRedirection redirection(ends[1]);
        EXPECT_EQ(write(STDERR_FILENO, "there", 5), 5);
    }
    close(ends[1]);
    char said[16] = {};
    EXPECT_EQ(read(ends[0], said, sizeof said), 5);
    EXPECT_STREQ(said, "there");
    close(ends[0]);
    struct stat after {};
    ASSERT_EQ(fstat(STDERR_FILENO, &after), 0);
    EXPECT_EQ(after.st_dev, before.st_dev);
    EXPECT_EQ(after.st_ino, before.st_ino);
    // The saved copy went with it: the next descriptor is the one free before.
    const int next_free = dup(STDIN_FILENO);
    EXPECT_EQ(next_free, lowest_free);
    close(next_free);
    // No descriptor to move to leaves standard error as it was, and says so.
    EXPECT_THROW(test_support::StandardErrorRedirection{-1}, std::system_error);
    ASSERT_EQ(fstat(STDERR_FILENO, &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

// What the bench and PtySession rely on: the program leads a session of its own with the
// 80x25 terminal as its controlling terminal (Ctrl+C reaches it), found on PATH.
TEST(TerminalProgram, RunsInASessionOfItsOwnOnAnEightyByTwentyFiveTerminal) {
    TerminalProgram program({.program = "sh",
                             .args = {"-c",
                                      "set -- $(cut -d')' -f2 /proc/$$/stat); "
                                      "echo \"pid=$$ sid=$4 tty=$5 size=$(stty size) $GREETING\""},
                             .env = {"GREETING=hi"}});
    ASSERT_EQ(program.wait_exit(10s), 0) << program.output();
    const std::string pid = std::to_string(program.pid());
    EXPECT_NE(program.output().find("pid=" + pid + " sid=" + pid + " tty="), std::string::npos)
        << program.output();
    EXPECT_EQ(program.output().find("tty=0 "), std::string::npos) << program.output();
    EXPECT_NE(program.output().find("size=25 80 hi\r\n"), std::string::npos) << program.output();
}

TEST(TerminalProgram, ClearedOutputModesAreOffBeforeTheProgramStarts) {
    TerminalProgram program(
        {.program = "/bin/sh", .args = {"-c", "printf 'a\\nb\\n'"}, .cleared_output_modes = ONLCR});
    EXPECT_EQ(program.wait_exit(10s), 0);
    EXPECT_EQ(program.output(), "a\nb\n");
}

TEST(TerminalProgram, AProgramThatCannotStartIsToldByAnExceptionOrItsStatus) {
    EXPECT_THROW(TerminalProgram({.program = "no-such-program-of-the-suite"}), std::runtime_error);
    TerminalProgram missing({.program = "/nonexistent/program"});
    EXPECT_EQ(missing.wait_exit(10s), 127);
    EXPECT_NE(missing.output().find("cannot start /nonexistent/program"), std::string::npos)
        << missing.output();
}

TEST(TerminalProgram, AProgramPastItsWaitIsKilled) {
    TerminalProgram program({.program = "/bin/sleep", .args = {"30"}});
    EXPECT_EQ(program.wait_exit(200ms), std::nullopt);
    EXPECT_EQ(program.wait_exit(0ms), -SIGKILL);
}

TEST(TerminalPair, TypedBytesReachTheTerminalSideAndAHangUpEndsIt) {
    test_support::TerminalPair pair;
    pair.type("typed\n");
    char line[16] = {};
    EXPECT_EQ(read(pair.terminal_fd(), line, sizeof line), 6);
    EXPECT_STREQ(line, "typed\n");
    EXPECT_EQ(pair.take_output(), "typed\r\n");  // the echo, as the terminal shows it
    pair.hang_up();
    EXPECT_LT(write(pair.terminal_fd(), "x", 1), 0);
}

}  // namespace
