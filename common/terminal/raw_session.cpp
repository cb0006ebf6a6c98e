#include "common/terminal/raw_session.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "common/ending_signals.h"
#include "common/terminal/ending_write.h"
#include "common/terminal_modes.h"
#include "common/terminal_size.h"
#include "common/write_all.h"

namespace terminal {
namespace {

constexpr std::string_view hide_cursor = "\x1b[?25l";
constexpr std::string_view enter_alternate = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view leave_stream = "\x1b[0m\x1b[?25h";
// Clearing first matters where there is no alternate screen (the Linux console): there
// the view is left blank with the cursor at the top left, as setting the PC's video
// mode again leaves it; elsewhere it only blanks the alternate screen on the way out.
constexpr std::string_view leave_full_screen = "\x1b[0m\x1b[H\x1b[2J\x1b[?25h\x1b[?1049l";
// The keyboard enhancement: disambiguated keys (1), event types (2), and every key as an
// escape sequence (8), without which keys that type text report no release.
constexpr std::string_view push_key_events = "\x1b[>11u";
constexpr std::string_view ask_key_mode = "\x1b[?u";
constexpr std::string_view pop_key_events = "\x1b[<u";

// With `note_ending_signals` the program gets to clean up first.
constexpr auto request_signals = suite::ending_request_signals;
// Signals after which nothing of the program can be trusted to run: the terminal is put
// back from inside the handler, and the process ends at once.
constexpr std::array<int, 2> abort_signals = {SIGABRT, SIGSYS};
// Faults of the running code; their handler runs on a stack of its own, so that even an
// overflowed stack gets its terminal back.
constexpr std::array<int, 5> fault_signals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};

// What the signal handlers know of the session, set up before any handler is installed.
// The handlers only read it, apart from the flags, which are single sig_atomic_t stores.
struct TerminalSeenBySignals {
    int input_fd = -1;
    int output_fd = -1;
    bool input_is_terminal = false;
    bool output_is_terminal = false;
    bool note_ending_signals = false;
    bool key_events = false;
    const char* program_name = "";
    suite::Language language = suite::Language::german;
    termios saved_mode{};
    termios raw_mode{};
    int wake_read_fd = -1;
    int wake_write_fd = -1;
    void (*last_words)() = nullptr;
    volatile std::sig_atomic_t active = 0;
    volatile std::sig_atomic_t full_screen = 0;
    volatile std::sig_atomic_t repaint = 0;
    // Between giving the terminal back for a stop and taking it again.
    volatile std::sig_atomic_t stopped = 0;
    volatile std::sig_atomic_t noted_signal = 0;
};

TerminalSeenBySignals terminal_for_handlers;
// The handler before the session's, given back when the session ends.
std::terminate_handler previous_terminate = nullptr;

std::array<char, 64 * 1024> fault_stack{};

template <std::size_t size>
void add_all(sigset_t& set, const std::array<int, size>& signals) {
    for (const int signal_number : signals) {
        sigaddset(&set, signal_number);
    }
}

// Every signal the session handles apart from the faults: none of their handlers may run
// inside another.
sigset_t handled_signals() {
    sigset_t set;
    sigemptyset(&set);
    add_all(set, request_signals);
    add_all(set, abort_signals);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        sigaddset(&set, signal_number);
    }
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGCONT);
    sigaddset(&set, SIGWINCH);
    return set;
}

// How long the sequences may wait for a terminal that takes nothing: the program waits as
// any write does; a signal handler that ends the process (or stops it) must not, or the
// signal would end nothing until someone starts the output again; and once an ending
// signal is noted, the program's own way out shares the ending budget with its last
// writes (write_all.h).
enum class Sender { program, signal_handler, after_noted_end };

// The session's own sequences, also from inside a signal handler, in one write so that
// one budget covers them. Ignored on purpose when they fail or are given up: a terminal
// that refuses them has gone or will take nothing else either, and a handler has nowhere
// to report it. The mode does not depend on them: tcsetattr (TCSANOW) sets it at once,
// stopped output or not.
constexpr std::size_t longest_sequences = 64;
static_assert(pop_key_events.size() + leave_full_screen.size() <= longest_sequences &&
              enter_alternate.size() + push_key_events.size() <= longest_sequences);

void send_sequences(int fd, std::string_view first, std::string_view second, Sender sender) {
    std::array<char, longest_sequences> joined{};
    const std::size_t first_size = first.copy(joined.data(), joined.size());
    const std::size_t size =
        first_size + second.copy(joined.data() + first_size, joined.size() - first_size);
    const std::string_view bytes(joined.data(), size);
    bool sent = false;
    switch (sender) {
        case Sender::program:
            sent = write_all(fd, bytes);
            break;
        case Sender::signal_handler:
            sent = write_all_within(fd, bytes, ending_write_budget_ms);
            break;
        case Sender::after_noted_end:
            sent = write_all_within(fd, bytes, ending_write_budget_left_ms());
            break;
    }
    [[maybe_unused]] const bool lost = !sent;
}

void send_sequence(int fd, std::string_view sequence) {
    send_sequences(fd, sequence, {}, Sender::program);
}

// Async-signal-safe: only write, poll, fcntl, set_modes and flag stores.
void put_terminal_back(Sender sender = Sender::program) {
    TerminalSeenBySignals& state = terminal_for_handlers;
    if (state.active == 0) {
        return;
    }
    if (state.output_is_terminal) {
        send_sequences(state.output_fd, state.key_events ? pop_key_events : std::string_view{},
                       state.full_screen != 0 ? leave_full_screen : leave_stream, sender);
    }
    if (state.input_is_terminal) {
        set_modes(state.input_fd, state.saved_mode);
    }
}

// The last restore of the run: nothing afterwards takes the terminal again, nor restores
// it a second time.
void put_terminal_back_for_good(Sender sender = Sender::program) {
    put_terminal_back(sender);
    terminal_for_handlers.active = 0;
}

bool take_terminal_again(Sender sender = Sender::program) {
    TerminalSeenBySignals& state = terminal_for_handlers;
    if (state.active == 0) {
        return true;
    }
    bool taken = true;
    if (state.input_is_terminal) {
        taken = set_modes(state.input_fd, state.raw_mode);
    }
    if (state.output_is_terminal) {
        send_sequences(state.output_fd, state.full_screen != 0 ? enter_alternate : hide_cursor,
                       state.key_events ? push_key_events : std::string_view{}, sender);
    }
    return taken;
}

void wake_up() {
    const char note = 1;
    const int saved_errno = errno;
    // A raw write, not write_all, and ignored on purpose: a full pipe already holds a
    // wake-up, and waiting for room would wait for the program this handler interrupted.
    [[maybe_unused]] const ssize_t ignored = ::write(terminal_for_handlers.wake_write_fd, &note, 1);
    errno = saved_errno;
}

// Ends the process the way `signal_number` would have without a handler, so the parent
// sees which signal it was.
[[noreturn]] void die_by(int signal_number) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal_number, &default_action, nullptr);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);
}

[[noreturn]] void end_at_once(int signal_number) {
    put_terminal_back_for_good(Sender::signal_handler);
    if (terminal_for_handlers.last_words != nullptr) {
        terminal_for_handlers.last_words();
    }
    die_by(signal_number);
}

extern "C" void on_ending_signal(int signal_number) {
    end_at_once(signal_number);
}

extern "C" void on_request_to_end(int signal_number) {
    // The first request decides how the program ends; a second one (a hang-up with a
    // SIGTERM behind it) must not cut its clean-up short.
    if (terminal_for_handlers.noted_signal == 0) {
        terminal_for_handlers.noted_signal = signal_number;
    }
    wake_up();
}

extern "C" void on_stop_signal(int);

// From inside the handler, where nothing may be reported: the handler was installed this
// way once already, so this cannot fail.
void reinstall_stop_handler() {
    struct sigaction again {};
    again.sa_handler = on_stop_signal;
    again.sa_mask = handled_signals();
    again.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &again, nullptr);
}

extern "C" void on_stop_signal(int) {
    TerminalSeenBySignals& state = terminal_for_handlers;
    const int saved_errno = errno;
    put_terminal_back(Sender::signal_handler);
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    state.stopped = 1;
    raise(SIGTSTP);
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
        take_terminal_again(Sender::signal_handler);
        state.repaint = 1;
        wake_up();
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    reinstall_stop_handler();
    errno = saved_errno;
}

extern "C" void on_continue(int) {
    TerminalSeenBySignals& state = terminal_for_handlers;
    // A SIGCONT without a stop before it changes nothing.
    if (state.stopped == 0) {
        return;
    }
    const int saved_errno = errno;
    state.stopped = 0;
    take_terminal_again(Sender::signal_handler);
    state.repaint = 1;
    wake_up();
    errno = saved_errno;
}

extern "C" void on_resize(int) {
    terminal_for_handlers.repaint = 1;
    wake_up();
}

const char* start_step_text(StartStep step) {
    switch (step) {
        case StartStep::read_terminal_mode:
            return "cannot read the terminal's settings";
        case StartStep::make_signal_pipe:
            return "cannot make the signal pipe";
        case StartStep::install_signal_handlers:
            return "cannot install the signal handlers";
        case StartStep::set_terminal_mode:
            return "cannot set up the terminal";
    }
    return "cannot start";
}

// The handlers a start replaced, given back should the start fail: the program then
// cleans up and ends without a session behind its signals.
std::array<struct sigaction, NSIG> handlers_found{};
std::array<bool, NSIG> handler_replaced{};

void on_terminate();

// Undoes what a start did so far, from the terminal's mode to the signal pipe.
void abandon_start() {
    TerminalSeenBySignals& state = terminal_for_handlers;
    put_terminal_back_for_good();
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        const auto index = static_cast<std::size_t>(signal_number);
        if (handler_replaced[index]) {
            sigaction(signal_number, &handlers_found[index], nullptr);
            handler_replaced[index] = false;
        }
    }
    if (std::get_terminate() == on_terminate) {
        std::set_terminate(previous_terminate);
    }
    if (state.wake_read_fd >= 0) {
        ::close(state.wake_read_fd);
        ::close(state.wake_write_fd);
    }
    state.wake_read_fd = -1;
    state.wake_write_fd = -1;
}

[[noreturn]] void fail_at_start(StartStep step) {
    const int error = errno;
    abandon_start();
    throw SessionStartError(step, error);
}

bool ignored_from_the_start(int signal_number) {
    struct sigaction current {};
    return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// Fails only for a signal number the kernel does not know, which would be a fault here.
void install(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = handled_signals();
    action.sa_flags = flags;
    const auto index = static_cast<std::size_t>(signal_number);
    if (sigaction(signal_number, &action, &handlers_found[index]) != 0) {
        fail_at_start(StartStep::install_signal_handlers);
    }
    handler_replaced[index] = true;
}

void install_unless_ignored(int signal_number, void (*handler)(int), int flags) {
    if (!ignored_from_the_start(signal_number)) {
        install(signal_number, handler, flags);
    }
}

// What an end by an exception nobody caught says after the program's name.
struct InternalErrorWords {
    const char* internal_error;
    const char* out_of_memory;
};

constexpr InternalErrorWords internal_error_words(suite::Language language) {
    return language == suite::Language::english
               ? InternalErrorWords{"stopped by an internal error", "stopped, out of memory"}
               : InternalErrorWords{"Abbruch nach einem inneren Fehler",
                                    "Abbruch, der Speicher reicht nicht"};
}

void on_terminate() {
    put_terminal_back_for_good();
    const char* name = terminal_for_handlers.program_name;
    const InternalErrorWords words = internal_error_words(terminal_for_handlers.language);
    try {
        if (const std::exception_ptr current = std::current_exception()) {
            std::rethrow_exception(current);
        }
        std::fprintf(stderr, "%s: %s\n", name, words.internal_error);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: %s\n", name, words.out_of_memory);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s: %s\n", name, words.internal_error, error.what());
    } catch (...) {
        std::fprintf(stderr, "%s: %s\n", name, words.internal_error);
    }
    std::abort();
}

void install_handlers(bool note_ending_signals) {
    // Noted signals must interrupt a poll or read, so the program sees them at once.
    const auto request_handler = note_ending_signals ? on_request_to_end : on_ending_signal;
    const int request_flags = note_ending_signals ? SA_NODEFER : (SA_NODEFER | SA_RESTART);
    for (const int signal_number : request_signals) {
        install_unless_ignored(signal_number, request_handler, request_flags);
    }
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        install_unless_ignored(signal_number, request_handler, request_flags);
    }
    for (const int signal_number : abort_signals) {
        install(signal_number, on_ending_signal, SA_NODEFER);
    }
    stack_t alternate{};
    alternate.ss_sp = fault_stack.data();
    alternate.ss_size = fault_stack.size();
    // Without a stack of its own the handler still runs for every fault but an overflow.
    sigaltstack(&alternate, nullptr);
    for (const int signal_number : fault_signals) {
        install(signal_number, on_ending_signal, SA_NODEFER | SA_ONSTACK);
    }
    install_unless_ignored(SIGTSTP, on_stop_signal, SA_RESTART);
    install(SIGCONT, on_continue, SA_RESTART);
    install(SIGWINCH, on_resize, SA_RESTART);
    previous_terminate = std::set_terminate(on_terminate);
}

}  // namespace

SessionStartError::SessionStartError(StartStep step, int error)
    : std::system_error(error, std::generic_category(), start_step_text(step)), step_(step) {}

RawSession::RawSession(int input_fd, int output_fd, const SessionOptions& options)
    : input_fd_(input_fd), output_fd_(output_fd) {
    TerminalSeenBySignals& state = terminal_for_handlers;
    state.program_name = options.program_name;
    state.language = options.language;
    state.note_ending_signals = options.note_ending_signals;
    state.noted_signal = 0;
    state.last_words = nullptr;
    handler_replaced.fill(false);
    output_is_terminal_ = isatty(output_fd) == 1;
    const bool input_is_terminal = isatty(input_fd) == 1;
    if (input_is_terminal && !read_modes(input_fd, state.saved_mode)) {
        fail_at_start(StartStep::read_terminal_mode);
    }
    state.input_fd = input_fd;
    state.output_fd = output_fd;
    state.output_is_terminal = output_is_terminal_;
    state.input_is_terminal = input_is_terminal;
    // The answers and the reports come as input: without a terminal on both sides there
    // is nobody to ask.
    state.key_events = options.report_key_events && input_is_terminal && output_is_terminal_;
    if (input_is_terminal) {
        termios raw = state.saved_mode;
        // Ctrl+C must arrive as a byte (it is the Break key, or a key of the program);
        // Ctrl+Z and Ctrl+\ keep their signals. Enter gives CR as on the PC, and Ctrl+S
        // and Ctrl+Q are keys.
        raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
        raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
        if (!options.keep_output_processing) {
            raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        }
        raw.c_cc[VINTR] = _POSIX_VDISABLE;
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        state.raw_mode = raw;
    }
    std::array<int, 2> wake_pipe{-1, -1};
    if (pipe2(wake_pipe.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
        fail_at_start(StartStep::make_signal_pipe);
    }
    state.wake_read_fd = wake_pipe[0];
    state.wake_write_fd = wake_pipe[1];
    state.full_screen = 0;
    state.repaint = 0;
    state.stopped = 0;
    install_handlers(options.note_ending_signals);
    state.active = 1;
    if (!take_terminal_again()) {
        fail_at_start(StartStep::set_terminal_mode);
    }
    if (state.key_events) {
        send_sequence(output_fd, ask_key_mode);
    }
    if (options.note_ending_signals) {
        open_waiting_output();
    }
}

RawSession::~RawSession() {
    restore();
    std::set_terminate(previous_terminate);
    TerminalSeenBySignals& state = terminal_for_handlers;
    if (state.wake_read_fd >= 0) {
        ::close(state.wake_read_fd);
        ::close(state.wake_write_fd);
        state.wake_read_fd = -1;
        state.wake_write_fd = -1;
    }
}

void RawSession::watch_input_while_output_waits(std::function<AfterInput()> take_input) {
    take_input_ = {};
    if (take_input) {
        // The session hears of an end the input asked for, so that the writes after the
        // one that waited, and `restore`, give way to it too.
        take_input_ = [this, take = std::move(take_input)] {
            const AfterInput after = take();
            if (after == AfterInput::end_now) {
                request_end();
            }
            return after;
        };
    }
    open_waiting_output();
}

void RawSession::request_end() {
    end_requested_by_program_ = true;
}

bool RawSession::end_requested() const {
    return end_requested_by_program_ || terminal_for_handlers.noted_signal != 0;
}

void RawSession::open_waiting_output() {
    if (output_is_terminal_ && !waiting_output_) {
        waiting_output_ = reopen_without_blocking(output_fd_);
    }
}

// The same for every write: made once, not at every frame.
const EndRequest& RawSession::noted_end() {
    static const EndRequest end{.noted = &terminal_for_handlers.noted_signal,
                                .signals = handled_signals()};
    return end;
}

bool RawSession::write(std::string_view bytes) {
    if (end_requested()) {
        // The open file that cannot block, where there is one: nothing to switch back.
        return write_all_within(waiting_output_ ? waiting_output_.get() : output_fd_, bytes,
                                ending_write_budget_left_ms());
    }
    if (!waiting_output_) {
        return write_all(output_fd_, bytes);
    }
    return write_all_until_ended(waiting_output_.get(), bytes, noted_end(), input_fd_, take_input_);
}

void RawSession::enter_full_screen() {
    terminal_for_handlers.full_screen = 1;
    if (output_is_terminal_) {
        send_sequence(output_fd_, enter_alternate);
    }
}

bool RawSession::full_screen() const {
    return terminal_for_handlers.full_screen != 0;
}

void RawSession::restore() {
    // A terminal whose output is stopped would hold the sequences below, with the
    // signals held off, for as long as it stays stopped: it is waited for first where the
    // keys can be taken meanwhile, so that a second Ctrl+C or a quit key ends the program
    // there too. Once an end is requested, the sequences go within the ending budget and
    // need no wait.
    if (waiting_output_ && take_input_ && terminal_for_handlers.active != 0 && !end_requested()) {
        [[maybe_unused]] const bool output_ready = wait_until_output_takes_bytes(
            waiting_output_.get(), noted_end(), input_fd_, take_input_);
    }
    // With the session's signals held off, a signal cannot restore a second time between
    // the two steps, nor take the terminal back in the middle.
    const sigset_t held = handled_signals();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &held, &previous);
    const bool key_events_on =
        terminal_for_handlers.active != 0 && terminal_for_handlers.key_events;
    put_terminal_back_for_good(end_requested() ? Sender::after_noted_end : Sender::program);
    terminal_for_handlers.full_screen = 0;
    if (key_events_on) {
        // Reports the terminal sent before it saw the pop would reach the shell as text.
        discard_input(input_fd_);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

bool RawSession::take_repaint_request() {
    if (terminal_for_handlers.repaint == 0) {
        return false;
    }
    terminal_for_handlers.repaint = 0;
    return true;
}

void RawSession::request_repaint() {
    terminal_for_handlers.repaint = 1;
}

void RawSession::size(int& width, int& height) const {
    const std::optional<TerminalSize> window = query_terminal_size(output_fd_);
    if (window && window->columns > 0 && window->rows > 0) {
        width = window->columns;
        height = window->rows;
    } else {
        width = 80;
        height = 25;
    }
}

int RawSession::wake_fd() const {
    return terminal_for_handlers.wake_read_fd;
}

void RawSession::drain_wake() const {
    std::array<char, 64> notes{};
    while (::read(terminal_for_handlers.wake_read_fd, notes.data(), notes.size()) > 0) {
    }
}

int RawSession::noted_signal() const {
    return terminal_for_handlers.noted_signal;
}

void RawSession::set_last_words(void (*last_words)()) {
    terminal_for_handlers.last_words = last_words;
}

void end_by_signal(int signal_number) {
    const sigset_t held = handled_signals();
    sigprocmask(SIG_BLOCK, &held, nullptr);
    // Bounded as after a noted end: the end by the signal must come.
    put_terminal_back_for_good(Sender::after_noted_end);
    die_by(signal_number);
}

}  // namespace terminal
