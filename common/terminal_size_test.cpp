/*
 * Checks the size query against a real pseudo-terminal: sizes are set through the controller and
 * read back through the terminal's side, and a pipe stands for a descriptor that is no terminal.
 */
#include "common/terminal_size.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

TEST(TerminalSize, AsThePseudoTerminalIsSetAndNothingForAPipe) {
    const int controller = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(controller, 0);
    // The other side cannot be opened until it is unlocked, so grantpt and unlockpt come before
    // the open.
    ASSERT_EQ(::grantpt(controller), 0);
    ASSERT_EQ(::unlockpt(controller), 0);
    const int terminal = ::open(::ptsname(controller), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);

    // A new pseudo-terminal knows no size: both sides 0, for the caller to decide.
    const auto unset = terminal::query_terminal_size(terminal);
    ASSERT_TRUE(unset.has_value());
    EXPECT_EQ(unset.value().columns, 0);
    EXPECT_EQ(unset.value().rows, 0);

    // Rows and columns differ, so a mix-up of the two would show.
    const winsize set{.ws_row = 50, .ws_col = 132, .ws_xpixel = 0, .ws_ypixel = 0};
    ASSERT_EQ(::ioctl(controller, TIOCSWINSZ, &set), 0);
    const auto sized = terminal::query_terminal_size(terminal);
    ASSERT_TRUE(sized.has_value());
    EXPECT_EQ(sized.value().columns, 132);
    EXPECT_EQ(sized.value().rows, 50);
    // The widest a terminal can say, without a sign going wrong.
    const winsize widest{.ws_row = 65535, .ws_col = 65535, .ws_xpixel = 0, .ws_ypixel = 0};
    ASSERT_EQ(::ioctl(controller, TIOCSWINSZ, &widest), 0);
    EXPECT_EQ(terminal::query_terminal_size(terminal).value().columns, 65535);
    ::close(terminal);
    ::close(controller);

    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    // The ioctl fails on a pipe, which gives no value at all, unlike the 0x0 of the unset terminal
    // above.
    EXPECT_FALSE(terminal::query_terminal_size(pipe_ends[1]).has_value());
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
}

}  // namespace
