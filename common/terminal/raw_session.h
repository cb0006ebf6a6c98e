// The terminal a full-screen program runs on, and the promise to leave it as it was
// found.
//
// From construction on, the keyboard is in raw mode (no echo, no line editing, Ctrl+C
// as a plain byte; Ctrl+Z and Ctrl+\ keep their signals) and the cursor is hidden; the
// alternate screen comes with `enter_full_screen`. Every way out puts it all back:
// `restore` on the program's own ends; for every signal whose default action ends the
// process, a path inside the handler (one write, one mode change) before the process
// ends by that same signal, so the parent sees it; for the faults (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL …) the same, as far as a broken process can; std::terminate (an
// exception nobody caught, std::bad_alloc among them) likewise, with a line on standard
// error. SIGTSTP puts the terminal back and stops; SIGCONT takes it again and asks for a
// repaint, as SIGWINCH does. A signal the process was started with ignored (nohup's
// SIGHUP, a background job's SIGINT) stays ignored.
//
// Signal handlers reach the session through process-wide state, so there is only ever
// one session at a time.
#pragma once

#include <functional>
#include <string_view>
#include <system_error>

#include "common/help_and_version.h"
#include "common/terminal/ending_write.h"
#include "common/unique_fd.h"

namespace terminal {

// The step of a session's start that failed.
enum class StartStep {
    read_terminal_mode,
    make_signal_pipe,
    install_signal_handlers,
    set_terminal_mode,
};

// Thrown when a session cannot start, with the system's error. `what()` names the step
// in English ("cannot make the signal pipe: Too many open files"); a program that
// speaks another language words it from `step()`.
class SessionStartError : public std::system_error {
  public:
    SessionStartError(StartStep step, int error);
    StartStep step() const { return step_; }

  private:
    StartStep step_;
};

struct SessionOptions {
    // Shown before the message of an exception nobody caught: "joydemo: …".
    const char* program_name = "";
    // The language of that message: the program's own (joypad speaks English).
    suite::Language language = suite::Language::german;
    // Keep the terminal's output processing (a line feed shown as CR LF) for programs
    // that write plain line feeds; off where the program writes CR LF itself.
    bool keep_output_processing = false;
    // SIGINT, SIGTERM, SIGHUP and the other signals that only ask for an end (not the
    // faults nor SIGABRT) are noted for the program to end by `end_by_signal` after its
    // own clean-up, instead of ending it at once. The first one noted is kept. Writes
    // then wait for a terminal that takes nothing (its output stopped) only until one is
    // noted, and the writes after it (`write`, `restore`, `end_by_signal`) share the
    // ending budget of common/write_all.h: the end comes soon whatever the terminal does.
    bool note_ending_signals = false;
    // Asks the terminal to report every key as an escape sequence with its event type
    // (press, repeat, release): the keyboard enhancement that kitty, foot, WezTerm and
    // others offer, pushed on the terminal's stack of keyboard modes, and asks it which
    // mode is on (the answer arrives as input: CSI ? flags u). Popped again on every way
    // out and before a stop, pushed again on continue. A terminal without it ignores
    // the sequences. Ctrl+C, Ctrl+Z and Ctrl+\ then come as key reports too, not as
    // bytes or signals. For programs on the main screen: the alternate screen keeps a
    // stack of its own.
    bool report_key_events = false;
};

class RawSession {
  public:
    // Throws SessionStartError when the terminal's mode cannot be read or set, the signal
    // pipe cannot be made or a signal handler cannot be installed: going on would leave
    // the terminal raw behind a signal. The terminal, the signal handlers and the
    // terminate handler are then as they were found, so that the program can clean up
    // what it made before and end with its message.
    RawSession(int input_fd, int output_fd, const SessionOptions& options);
    ~RawSession();
    RawSession(const RawSession&) = delete;
    RawSession& operator=(const RawSession&) = delete;

    bool output_is_terminal() const { return output_is_terminal_; }
    int output_fd() const { return output_fd_; }

    // Writes all of `bytes` to the terminal at once; false when it took not all of them.
    [[nodiscard]] bool write(std::string_view bytes);
    // While a write waits for a terminal that takes nothing (its output stopped, a
    // flow-controlled line), the input is watched too and `take_input` called when it has
    // something, so that the program takes its keys meanwhile (among them a second Ctrl+C
    // or a quit key that ends it); it returns whether the input is to be watched on, or
    // that the program is to end, which requests the end as `request_end` does. Without
    // it, a write waits for the output alone.
    void watch_input_while_output_waits(std::function<AfterInput()> take_input);
    // The program is on its way out by its own decision (a quit key): from now on its
    // writes and `restore` wait for a terminal that takes nothing only as long as the
    // ending budget of common/write_all.h allows, as after a noted signal, so that a
    // stopped output cannot hold the end back.
    void request_end();
    // Whether an end is requested: by `request_end`, the input, or a noted signal.
    bool end_requested() const;
    // The alternate screen, as full-screen programs use, with the cursor hidden.
    void enter_full_screen();
    bool full_screen() const;
    // Cursor shown, colours reset, the alternate screen left, the keyboard's mode as it
    // was. Safe to call more than once.
    void restore();
    // True once after the terminal changed size or came back from a stop, or after
    // `request_repaint`.
    bool take_repaint_request();
    // Asks for the screen again, as a resize does.
    void request_repaint();
    // The terminal's size in cells, 80x25 where it cannot say.
    void size(int& width, int& height) const;

    // Signals write a byte to a pipe so that a program asleep in poll wakes up for them:
    // its reading end, and the call that empties it.
    int wake_fd() const;
    void drain_wake() const;

    // With `note_ending_signals`: the signal noted, 0 while there is none.
    int noted_signal() const;

    // Called inside the handler of a signal that ends the process at once, after the
    // terminal is back: it must be async-signal-safe (unlink, write, close).
    void set_last_words(void (*last_words)());

  private:
    // The open file that `write` waits on, where there can be one.
    void open_waiting_output();
    // What the session's waits for the output give way to: its noted signals.
    static const EndRequest& noted_end();

    int input_fd_;
    int output_fd_;
    bool output_is_terminal_ = false;
    // The terminal opened once more, without blocking, for the writes that watch the
    // input or give way to a noted end (write_all.h's reopen_without_blocking).
    suite::UniqueFd waiting_output_;
    std::function<AfterInput()> take_input_;
    bool end_requested_by_program_ = false;
};

// Puts the terminal of the session under way back (if any) and ends the process by
// `signal_number` with its default action, as if the signal had not been caught.
[[noreturn]] void end_by_signal(int signal_number);

}  // namespace terminal
