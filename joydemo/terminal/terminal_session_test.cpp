// joydemo's terminal devices: the display over a pseudo-terminal (the session itself is
// tested with the suite's terminal layer), and the keyboard over pipes and endless
// inputs.
#include "joydemo/terminal/terminal_session.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "joydemo/terminal/terminal_display.h"
#include "joydemo/terminal/terminal_keyboard.h"
#include "joydemo/testing/manual_clock.h"
#include "tests/support/pty.h"
#include "tests/support/stderr_capture.h"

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

int exit_status = -1;

[[noreturn]] void note_exit(int status) {
    exit_status = status;
    throw std::runtime_error("exit");
}

// A terminal that hung up while SIGHUP is ignored takes no write ever again: the first
// one that fails, a frame's or the report's after the restore, ends the program as a lost
// output, with the exercises' line (here on a pipe: code page 437, CR LF) and status 1.
TEST(TerminalDisplay, AWriteToATerminalThatHungUpEndsTheProgramAsALostOutput) {
    const std::string lost_line = "Fehler: Die Ausgabe lie\xE1 sich nicht schreiben.\r\n";
    for (const bool after_restore : {false, true}) {
        test_support::PseudoTerminal terminal;
        TerminalSession session(terminal.terminal_fd(), terminal.terminal_fd());
        TerminalDisplay display(session, TextEncoding::utf8, note_exit);
        display.enter_screen_mode();
        TextScreen screen;
        screen.reset();
        display.present(screen);
        terminal.hang_up();
        test_support::StandardErrorCapture errors;
        exit_status = -1;
        if (after_restore) {
            display.restore();
            EXPECT_THROW(display.write_after_restore("Error 5 at pgm-ctr: 7"), std::runtime_error);
        } else {
            screen.locate(10, 20);
            screen.print_text("@");
            EXPECT_THROW(display.present(screen), std::runtime_error);
        }
        EXPECT_EQ(exit_status, write_failure_status) << after_restore;
        EXPECT_EQ(errors.take(), lost_line) << after_restore;
        EXPECT_FALSE(session.full_screen());
    }
}

// Before the first screen mode nothing waits to be drawn that could fail: told of a
// hang-up, the display asks its terminal, and ends the program as a lost output only
// where that terminal has gone (the keyboard's may be another one).
TEST(TerminalDisplay, AHangUpBeforeTheScreenModeEndsItWhereTheOutputWentWithIt) {
    for (const bool output_gone : {false, true}) {
        test_support::PseudoTerminal terminal;
        TerminalSession session(terminal.terminal_fd(), terminal.terminal_fd());
        TerminalDisplay display(session, TextEncoding::utf8, note_exit);
        display.stream_text("Kein Joystick");
        if (output_gone) {
            terminal.hang_up();
        }
        test_support::StandardErrorCapture errors;
        exit_status = -1;
        if (output_gone) {
            EXPECT_THROW(display.terminal_hung_up(), std::runtime_error);
            EXPECT_EQ(exit_status, write_failure_status);
            EXPECT_EQ(errors.take(), "Fehler: Die Ausgabe lie\xE1 sich nicht schreiben.\r\n");
        } else {
            display.terminal_hung_up();
            EXPECT_EQ(exit_status, -1);
            EXPECT_EQ(errors.take(), "");
        }
    }
}

// Standard error's lines end as standard output's arrive, CR LF, whatever the terminal
// does with a line feed: its form is taken from the terminal's modes as they are when
// the line is written.
TEST(StreamForm, LinesArriveAsCrLfAtEveryTerminalAndInFiles) {
    struct Case {
        const char* label;
        tcflag_t cleared;
    };
    for (const Case c : {Case{"ONLCR on", 0}, Case{"ONLCR off", ONLCR}, Case{"OPOST off", OPOST}}) {
        test_support::PseudoTerminal terminal;
        termios modes = terminal.mode();
        modes.c_oflag &= ~c.cleared;
        ASSERT_EQ(tcsetattr(terminal.terminal_fd(), TCSANOW, &modes), 0);
        std::string line;
        StreamForm::of(terminal.terminal_fd(), TextEncoding::utf8).append_text(line, "a\x81\n");
        ASSERT_EQ(write(terminal.terminal_fd(), line.data(), line.size()),
                  static_cast<ssize_t>(line.size()));
        EXPECT_EQ(terminal.take_output(), "a\xc3\xbc\r\n") << c.label;
    }
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::string line;
    StreamForm::of(ends[1], TextEncoding::utf8).append_text(line, "a\x81\n");
    EXPECT_EQ(line, "a\x81\r\n");
    close(ends[0]);
    close(ends[1]);
}

// Without a terminal for the screen the line on standard error follows that rule too.
TEST(TerminalDisplay, NoTerminalForTheScreenIsSaidInALineOfStandardErrorsForm) {
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    test_support::PseudoTerminal terminal;
    TerminalSession session(terminal.terminal_fd(), output[1]);
    TerminalDisplay display(session, TextEncoding::utf8, note_exit);
    terminal.take_output();
    {
        test_support::StandardErrorCapture errors;
        exit_status = -1;
        EXPECT_THROW(display.enter_screen_mode(), std::runtime_error);
        EXPECT_EQ(exit_status, not_a_terminal_status);
        EXPECT_EQ(errors.take(), "joydemo: Die Ausgabe ist kein Terminal.\r\n");
    }
    // Standard error at the terminal, which is back in its own mode (ONLCR).
    TerminalSession again(terminal.terminal_fd(), output[1]);
    TerminalDisplay at_terminal(again, TextEncoding::utf8, note_exit);
    terminal.take_output();
    {
        const test_support::StandardErrorRedirection to_terminal(terminal.terminal_fd());
        EXPECT_THROW(at_terminal.enter_screen_mode(), std::runtime_error);
    }
    EXPECT_EQ(terminal.take_output(), "joydemo: Die Ausgabe ist kein Terminal.\r\n");
    close(output[0]);
    close(output[1]);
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
    clock.wait_until(PcKeyDecoder::escape_timeout, clock.current());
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
    // With the queue full the clock does not wake for the input; a key taken makes room.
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

int hang_ups = 0;

// The end of a terminal's input is its hang-up, told once; a pipe's end is no hang-up.
TEST(TerminalKeyboard, ATerminalThatHangsUpIsToldOnce) {
    testing::ManualClock clock;
    test_support::PseudoTerminal terminal;
    TerminalKeyboard keyboard(terminal.terminal_fd(), clock, TextEncoding::utf8, nullptr,
                              [] { ++hang_ups; });
    EXPECT_FALSE(keyboard.input_ended());
    EXPECT_EQ(hang_ups, 0);
    terminal.hang_up();
    EXPECT_TRUE(keyboard.input_ended());
    EXPECT_EQ(hang_ups, 1);
    EXPECT_TRUE(keyboard.input_ended());
    EXPECT_EQ(hang_ups, 1);

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    TerminalKeyboard from_pipe(ends[0], clock, TextEncoding::utf8, nullptr, [] { ++hang_ups; });
    close(ends[1]);
    EXPECT_TRUE(from_pipe.input_ended());
    EXPECT_EQ(hang_ups, 1);
    close(ends[0]);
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
    // Once taken, the request is gone: the next Ctrl+C is a first one again.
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
