#include "joydemo/terminal/terminal_session.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace joydemo {
namespace {

constexpr std::string_view hide_cursor = "\x1b[?25l";
constexpr std::string_view enter_alternate = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view leave_stream = "\x1b[0m\x1b[?25h";
// Clearing first matters where there is no alternate screen (the Linux console): there
// the view is left blank with the cursor at the top left, as setting the PC's video
// mode again leaves it; elsewhere it only blanks the alternate screen on the way out.
constexpr std::string_view leave_full_screen = "\x1b[0m\x1b[H\x1b[2J\x1b[?25h\x1b[?1049l";

constexpr std::array<int, 4> ending_signals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// What the signal handlers need, set up before any handler is installed. The handlers
// only read it, apart from the flags, which are single sig_atomic_t stores.
struct SignalState {
    int input_fd = -1;
    int output_fd = -1;
    bool input_is_terminal = false;
    bool output_is_terminal = false;
    termios saved_mode{};
    termios raw_mode{};
    int wake_read_fd = -1;
    int wake_write_fd = -1;
    volatile std::sig_atomic_t active = 0;
    volatile std::sig_atomic_t full_screen = 0;
    volatile std::sig_atomic_t repaint = 0;
    // Between giving the terminal back for a stop and taking it again.
    volatile std::sig_atomic_t stopped = 0;
};

SignalState state;

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Async-signal-safe: only write, tcsetattr and flag stores.
void put_terminal_back() {
    if (state.active == 0) {
        return;
    }
    if (state.output_is_terminal) {
        write_all(state.output_fd, state.full_screen != 0 ? leave_full_screen : leave_stream);
    }
    if (state.input_is_terminal) {
        tcsetattr(state.input_fd, TCSANOW, &state.saved_mode);
    }
}

void take_terminal_again() {
    if (state.active == 0) {
        return;
    }
    if (state.input_is_terminal) {
        tcsetattr(state.input_fd, TCSANOW, &state.raw_mode);
    }
    if (state.output_is_terminal) {
        write_all(state.output_fd, state.full_screen != 0 ? enter_alternate : hide_cursor);
    }
}

void wake_up() {
    const char note = 1;
    const int saved_errno = errno;
    [[maybe_unused]] const ssize_t ignored = ::write(state.wake_write_fd, &note, 1);
    errno = saved_errno;
}

void on_ending_signal(int signal_number) {
    put_terminal_back();
    // The handler was installed to reset itself: raising again ends the program the way
    // the signal would have, and the parent sees which signal it was.
    std::raise(signal_number);
}

void on_stop_signal(int) {
    const int saved_errno = errno;
    put_terminal_back();
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    state.stopped = 1;
    std::raise(SIGTSTP);
    // Here again after SIGCONT, whose handler has taken the terminal back; or at once,
    // when the kernel discarded the stop because no shell could continue the program
    // (an orphaned process group): then the terminal is taken back here.
    sigset_t continuing;
    sigemptyset(&continuing);
    sigaddset(&continuing, SIGCONT);
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &continuing, &previous);
    if (state.stopped != 0) {
        state.stopped = 0;
        take_terminal_again();
        state.repaint = 1;
        wake_up();
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    struct sigaction again {};
    again.sa_handler = on_stop_signal;
    sigemptyset(&again.sa_mask);
    again.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &again, nullptr);
    errno = saved_errno;
}

void on_continue(int) {
    // A SIGCONT without a stop before it changes nothing.
    if (state.stopped == 0) {
        return;
    }
    const int saved_errno = errno;
    state.stopped = 0;
    take_terminal_again();
    state.repaint = 1;
    wake_up();
    errno = saved_errno;
}

void on_resize(int) {
    state.repaint = 1;
    wake_up();
}

void install(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal_number, &action, nullptr);
}

}  // namespace

TerminalSession::TerminalSession(int input_fd, int output_fd)
    : input_fd_(input_fd), output_fd_(output_fd) {
    input_is_terminal_ = isatty(input_fd) == 1;
    output_is_terminal_ = isatty(output_fd) == 1;
    state.input_fd = input_fd;
    state.output_fd = output_fd;
    state.output_is_terminal = output_is_terminal_;
    state.input_is_terminal = input_is_terminal_ && tcgetattr(input_fd, &state.saved_mode) == 0;
    input_is_terminal_ = state.input_is_terminal;
    if (input_is_terminal_) {
        termios raw = state.saved_mode;
        // Ctrl+C must arrive as a byte (it is the Break key); Ctrl+Z and Ctrl+\ keep
        // their signals. Enter gives CR as on the PC, and Ctrl+S and Ctrl+Q are keys.
        raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
        raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
        // Every line end is written as CR LF already; the terminal adds nothing.
        raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        raw.c_cc[VINTR] = _POSIX_VDISABLE;
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        state.raw_mode = raw;
    }
    std::array<int, 2> wake_pipe{-1, -1};
    if (pipe2(wake_pipe.data(), O_NONBLOCK | O_CLOEXEC) == 0) {
        state.wake_read_fd = wake_pipe[0];
        state.wake_write_fd = wake_pipe[1];
    }
    state.full_screen = 0;
    state.repaint = 0;
    state.active = 1;
    for (const int signal_number : ending_signals) {
        install(signal_number, on_ending_signal, static_cast<int>(SA_RESETHAND | SA_NODEFER));
    }
    install(SIGTSTP, on_stop_signal, SA_RESTART);
    install(SIGCONT, on_continue, SA_RESTART);
    install(SIGWINCH, on_resize, SA_RESTART);
    take_terminal_again();
}

TerminalSession::~TerminalSession() {
    restore();
    if (state.wake_read_fd >= 0) {
        ::close(state.wake_read_fd);
        ::close(state.wake_write_fd);
        state.wake_read_fd = -1;
        state.wake_write_fd = -1;
    }
}

void TerminalSession::write(std::string_view bytes) {
    write_all(output_fd_, bytes);
}

void TerminalSession::enter_full_screen() {
    state.full_screen = 1;
    if (output_is_terminal_) {
        write_all(output_fd_, enter_alternate);
    }
}

bool TerminalSession::full_screen() const {
    return state.full_screen != 0;
}

void TerminalSession::restore() {
    // With the stop and ending signals held off, a signal cannot restore a second time
    // between the two steps, nor take the terminal back in the middle.
    sigset_t held;
    sigset_t previous;
    sigemptyset(&held);
    for (const int signal_number : ending_signals) {
        sigaddset(&held, signal_number);
    }
    sigaddset(&held, SIGTSTP);
    sigaddset(&held, SIGCONT);
    sigprocmask(SIG_BLOCK, &held, &previous);
    put_terminal_back();
    state.active = 0;
    state.full_screen = 0;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

bool TerminalSession::take_repaint_request() {
    if (state.repaint == 0) {
        return false;
    }
    state.repaint = 0;
    return true;
}

void TerminalSession::size(int& width, int& height) const {
    winsize window{};
    if (ioctl(output_fd_, TIOCGWINSZ, &window) == 0 && window.ws_col > 0 && window.ws_row > 0) {
        width = window.ws_col;
        height = window.ws_row;
    } else {
        width = 80;
        height = 25;
    }
}

int TerminalSession::wake_fd() const {
    return state.wake_read_fd;
}

void TerminalSession::on_wake() {
    std::array<char, 64> notes{};
    while (::read(state.wake_read_fd, notes.data(), notes.size()) > 0) {
    }
}

}  // namespace joydemo
