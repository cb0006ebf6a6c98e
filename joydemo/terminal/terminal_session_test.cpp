// joydemo's terminal devices: the display over a pseudo-terminal (the session itself is
// tested with the suite's terminal layer), and the keyboard over pipes and endless
// inputs.
#include "joydemo/terminal/terminal_session.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "joydemo/terminal/terminal_display.h"
#include "joydemo/terminal/terminal_keyboard.h"
#include "joydemo/testing/manual_clock.h"
#include "tests/support/pty.h"

namespace joydemo {
namespace {

using std::chrono::milliseconds;

const std::string leave_full_screen = "\x1b[0m\x1b[H\x1b[2J\x1b[?25h\x1b[?1049l";

[[noreturn]] void no_exit(int) {
    throw std::runtime_error("exit");
}

TEST(TerminalDisplay, StreamThenScreenThenTheReportOnANewLine) {
    test_support::PseudoTerminal terminal;
    TerminalSession session(terminal.terminal_fd(), terminal.terminal_fd());
    TerminalDisplay display(session, TextEncoding::utf8, no_exit);
    terminal.take_output();

    display.stream_text(
        "dr\x81"
        "cken");
    display.stream_line_end();
    display.stream_text("x");
    EXPECT_EQ(terminal.take_output(), "drücken\r\nx");

    display.enter_screen_mode();
    TextScreen screen;
    screen.reset();
    display.present(screen);
    const std::string first = terminal.take_output();
    EXPECT_EQ(first.substr(0, 14), "\x1b[?1049h\x1b[?25l");
    EXPECT_GE(first.size(), 2000u);
    screen.locate(10, 20);
    screen.print_text("@");
    display.present(screen);
    EXPECT_EQ(terminal.take_output(), "\x1b[10;20H@");
    display.present(screen);
    EXPECT_EQ(terminal.take_output(), "");

    display.restore();
    display.write_after_restore("Error 5 at pgm-ctr: 7");
    // The terminal is back in its own mode, whose output processing turns LF into CR LF.
    EXPECT_EQ(terminal.take_output(), leave_full_screen + "\r\r\nError 5 at pgm-ctr: 7\r\r\n");
}

TEST(TerminalKeyboard, KeysFromAPipeUntilItsEnd) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    testing::ManualClock clock;
    TerminalKeyboard keyboard(ends[0], clock, TextEncoding::utf8);
    EXPECT_EQ(keyboard.take_key(), std::nullopt);
    const std::string typed = "a\xc3\xa4\x1b[A\x03\x1b";
    ASSERT_EQ(write(ends[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    EXPECT_EQ(keyboard.take_key(), 'a');
    EXPECT_EQ(keyboard.take_key(), 0x84);
    EXPECT_EQ(keyboard.take_key(), 0);
    EXPECT_EQ(keyboard.take_key(), std::nullopt);  // the Escape may begin a sequence
    EXPECT_TRUE(keyboard.take_break_request());
    EXPECT_FALSE(keyboard.take_break_request());
    clock.wait_until(PcKeyDecoder::escape_timeout);
    EXPECT_EQ(keyboard.take_key(), 27);
    EXPECT_FALSE(keyboard.input_ended());
    EXPECT_EQ(keyboard.wake_fd(), ends[0]);

    ASSERT_EQ(write(ends[1], "xy", 2), 2);
    close(ends[1]);
    keyboard.discard_keys();
    EXPECT_EQ(keyboard.take_key(), std::nullopt);
    EXPECT_TRUE(keyboard.input_ended());
    EXPECT_EQ(keyboard.wake_fd(), -1);
    close(ends[0]);
}

TEST(TerminalKeyboard, AnInputThatNeverRunsDryLeavesTheProgramItsTurn) {
    const int zeros = open("/dev/zero", O_RDONLY);
    ASSERT_GE(zeros, 0);
    testing::ManualClock clock;
    TerminalKeyboard keyboard(zeros, clock, TextEncoding::utf8);
    EXPECT_EQ(keyboard.take_key(), 0);
    EXPECT_FALSE(keyboard.input_ended());
    // With the queue full the clock no longer wakes for the input; a key taken makes room.
    EXPECT_EQ(keyboard.wake_fd(), -1);
    EXPECT_EQ(keyboard.take_key(), 0);
    EXPECT_EQ(keyboard.wake_fd(), zeros);
    close(zeros);

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string flood(3 * TerminalKeyboard::read_limit, 'x');
    ASSERT_EQ(write(ends[1], flood.data(), flood.size()), static_cast<ssize_t>(flood.size()));
    TerminalKeyboard flooded(ends[0], clock, TextEncoding::utf8);
    EXPECT_EQ(flooded.take_key(), 'x');
    int unread = 0;
    ASSERT_EQ(ioctl(ends[0], FIONREAD, &unread), 0);
    EXPECT_EQ(static_cast<std::size_t>(unread), flood.size() - TerminalKeyboard::read_limit);
    close(ends[0]);
    close(ends[1]);
}

int second_breaks = 0;

TEST(TerminalKeyboard, ASecondCtrlCWhileTheFirstStillWaitsEndsAtOnce) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    testing::ManualClock clock;
    TerminalKeyboard keyboard(ends[0], clock, TextEncoding::utf8, [] { ++second_breaks; });
    const auto type = [&](std::string_view bytes) {
        ASSERT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        keyboard.on_wake();
    };
    type("\x03");
    EXPECT_EQ(second_breaks, 0);
    type("a\x03");
    EXPECT_EQ(second_breaks, 1);
    // Taken, the request no longer waits: the next Ctrl+C is a first one again.
    EXPECT_TRUE(keyboard.take_break_request());
    type("\x03");
    EXPECT_EQ(second_breaks, 1);
    EXPECT_TRUE(keyboard.take_break_request());
    // Both in one read.
    type("\x03\x03");
    EXPECT_EQ(second_breaks, 2);
    close(ends[0]);
    close(ends[1]);
}

}  // namespace
}  // namespace joydemo
