// The bounded write of the signal handlers: it gives up on an output that takes nothing,
// and leaves the open file's flags as it found them.
#include "common/write_all.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "tests/support/pty.h"

namespace {

constexpr int budget_ms = 50;

TEST(WriteAllWithin, GivesUpOnAnOutputThatTakesNothingAndGivesTheFlagsBack) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // A pipe nobody reads, filled to the brim.
    ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    const std::string block(4096, 'x');
    while (write(ends[1], block.data(), block.size()) > 0) {
    }
    ASSERT_EQ(fcntl(ends[1], F_SETFL, 0), 0);
    errno = 0;
    EXPECT_FALSE(terminal::write_all_within(ends[1], "more", budget_ms));
    EXPECT_EQ(fcntl(ends[1], F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(errno, 0);

    // A terminal whose output is stopped: what it takes before stopping is all it gets.
    test_support::PseudoTerminal terminal;
    ASSERT_EQ(tcflow(terminal.terminal_fd(), TCOOFF), 0);
    EXPECT_FALSE(terminal::write_all_within(terminal.terminal_fd(), "\x1b[?25h", budget_ms));
    EXPECT_EQ(fcntl(terminal.terminal_fd(), F_GETFL) & O_NONBLOCK, 0);
    ASSERT_EQ(tcflow(terminal.terminal_fd(), TCOON), 0);
    EXPECT_EQ(terminal.take_output(), "");

    // A descriptor the program made non-blocking itself stays so.
    ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    EXPECT_FALSE(terminal::write_all_within(ends[1], "more", budget_ms));
    EXPECT_NE(fcntl(ends[1], F_GETFL) & O_NONBLOCK, 0);
    close(ends[0]);
    close(ends[1]);
}

TEST(WriteAllWithin, AnOutputWithRoomGetsEverythingAndOneWithoutAReaderFailsAtOnce) {
    test_support::PseudoTerminal terminal;
    EXPECT_TRUE(terminal::write_all_within(terminal.terminal_fd(), "\x1b[?25h", budget_ms));
    EXPECT_EQ(terminal.take_output(), "\x1b[?25h");

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    // A pipe without a reader fails at once (SIGPIPE is the test's own business).
    const auto previous = signal(SIGPIPE, SIG_IGN);
    EXPECT_FALSE(terminal::write_all_within(ends[1], "x", budget_ms));
    signal(SIGPIPE, previous);
    close(ends[1]);
}

}  // namespace
