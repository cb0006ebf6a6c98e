// The terminal path over a pseudo-terminal: raw mode and the hidden cursor from the
// start, the full-screen view, and the terminal put back on every way out.
#include "joydemo/terminal/terminal_session.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "joydemo/terminal/terminal_display.h"
#include "joydemo/terminal/terminal_keyboard.h"

namespace joydemo {
namespace {

using std::chrono::milliseconds;

const std::string leave_full_screen = "\x1b[0m\x1b[H\x1b[2J\x1b[?25h\x1b[?1049l";

class PseudoTerminal {
  public:
    PseudoTerminal() {
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
            ADD_FAILURE() << "no pseudo-terminal";
        }
    }
    ~PseudoTerminal() {
        close(master_);
        close(slave_);
    }
    int slave() const { return slave_; }

    // What the program wrote, once nothing more arrives for a moment.
    std::string take_output() {
        std::string out;
        char bytes[4096];
        pollfd readable{master_, POLLIN, 0};
        while (poll(&readable, 1, 100) > 0) {
            const ssize_t count = read(master_, bytes, sizeof bytes);
            if (count <= 0) {
                break;
            }
            out.append(bytes, static_cast<std::size_t>(count));
        }
        return out;
    }

    termios mode() const {
        termios current{};
        tcgetattr(slave_, &current);
        return current;
    }

  private:
    int master_ = -1;
    int slave_ = -1;
};

bool same_mode(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

[[noreturn]] void no_exit(int) {
    throw std::runtime_error("exit");
}

TEST(TerminalSession, RawModeAndAHiddenCursorUntilRestore) {
    PseudoTerminal terminal;
    const termios before = terminal.mode();
    TerminalSession session(terminal.slave(), terminal.slave());
    EXPECT_EQ(terminal.take_output(), "\x1b[?25l");
    const termios raw = terminal.mode();
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON), 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u);  // Ctrl+Z and Ctrl+\ keep their signals
    EXPECT_EQ(raw.c_cc[VINTR], _POSIX_VDISABLE);
    EXPECT_EQ(raw.c_iflag & ICRNL, 0u);

    session.enter_full_screen();
    EXPECT_EQ(terminal.take_output(), "\x1b[?1049h\x1b[?25l");
    session.restore();
    EXPECT_EQ(terminal.take_output(), leave_full_screen);
    EXPECT_TRUE(same_mode(terminal.mode(), before));
    session.restore();
    EXPECT_EQ(terminal.take_output(), "");
}

TEST(TerminalSession, AResizeAsksForARepaintAndWakesTheClock) {
    PseudoTerminal terminal;
    TerminalSession session(terminal.slave(), terminal.slave());
    EXPECT_FALSE(session.take_repaint_request());
    std::raise(SIGWINCH);
    EXPECT_TRUE(session.take_repaint_request());
    EXPECT_FALSE(session.take_repaint_request());
    pollfd wake{session.wake_fd(), POLLIN, 0};
    EXPECT_EQ(poll(&wake, 1, 0), 1);
    session.on_wake();
    EXPECT_EQ(poll(&wake, 1, 0), 0);
    session.restore();
}

TEST(TerminalSession, AnEndingSignalPutsTheTerminalBackFirst) {
    for (const int signal_number : {SIGTERM, SIGHUP, SIGQUIT}) {
        PseudoTerminal terminal;
        const termios before = terminal.mode();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TerminalSession session(terminal.slave(), terminal.slave());
            session.enter_full_screen();
            std::raise(signal_number);
            _exit(99);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status)) << signal_number;
        EXPECT_EQ(WTERMSIG(status), signal_number);
        EXPECT_EQ(terminal.take_output(), "\x1b[?25l\x1b[?1049h\x1b[?25l" + leave_full_screen)
            << signal_number;
        EXPECT_TRUE(same_mode(terminal.mode(), before)) << signal_number;
    }
}

TEST(TerminalSession, AStopPutsTheTerminalBackAndTheContinueTakesItAgain) {
    PseudoTerminal terminal;
    const termios before = terminal.mode();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A group of its own whose parent (this test) is in the same session, so that the
        // kernel stops it even when the test runs without job control.
        setpgid(0, 0);
        TerminalSession session(terminal.slave(), terminal.slave());
        session.enter_full_screen();
        std::raise(SIGTSTP);
        // Continued: the handlers took the terminal back and asked for a repaint.
        const bool repaint = session.take_repaint_request();
        session.restore();
        _exit(repaint ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_EQ(terminal.take_output(), "\x1b[?25l\x1b[?1049h\x1b[?25l" + leave_full_screen);
    EXPECT_TRUE(same_mode(terminal.mode(), before));
    kill(child, SIGCONT);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(terminal.take_output(), "\x1b[?1049h\x1b[?25l" + leave_full_screen);
}

TEST(TerminalSession, AStopThatCannotHappenTakesTheTerminalAgainAtOnce) {
    PseudoTerminal terminal;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A session of its own: no shell could continue it, so the kernel discards the stop.
        setsid();
        TerminalSession session(terminal.slave(), terminal.slave());
        session.enter_full_screen();
        std::raise(SIGTSTP);
        const bool repaint = session.take_repaint_request();
        session.restore();
        _exit(repaint ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(terminal.take_output(), "\x1b[?25l\x1b[?1049h\x1b[?25l" + leave_full_screen +
                                          "\x1b[?1049h\x1b[?25l" + leave_full_screen);
}

TEST(TerminalDisplay, StreamThenScreenThenTheReportOnANewLine) {
    PseudoTerminal terminal;
    TerminalSession session(terminal.slave(), terminal.slave());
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

class StepClock final : public Clock {
  public:
    std::chrono::nanoseconds now() override { return now_; }
    void wait_until(std::chrono::nanoseconds deadline) override { now_ = deadline; }
    std::chrono::nanoseconds now_{0};
};

TEST(TerminalKeyboard, KeysFromAPipeUntilItsEnd) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    StepClock clock;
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
    clock.now_ = KeyDecoder::escape_timeout;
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

}  // namespace
}  // namespace joydemo
