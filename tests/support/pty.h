// A program on a pseudo-terminal, for the behaviour a user sees at a console: prompts
// before the program waits, typed lines, what the terminal translates.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "common/unique_fd.h"

namespace test_support {

// A pseudo-terminal pair held by the test itself, for code that runs in the test's own
// process (or a fork of it) with the terminal side as its descriptor: 80x25, in the
// terminal's default mode.
class PseudoTerminal {
  public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // The terminal side, as a program sees it.
    int terminal_fd() const { return terminal_.get(); }
    // What was written to the terminal, once nothing more arrives for a moment.
    std::string take_output();
    // Types `bytes` as if at the keyboard.
    void type(std::string_view bytes);
    termios mode() const;
    // Closes the controlling side, as a terminal window that is closed does: the terminal
    // side hangs up (writes fail with EIO, reads find the end).
    void hang_up();

  private:
    suite::UniqueFd controller_;
    suite::UniqueFd terminal_;
};

// The parts of two terminal modes that the terminal acts on.
bool same_mode(const termios& a, const termios& b);

class PtySession {
  public:
    // Starts `program` with the terminal (80x25, canonical mode, echo on) as its standard
    // input, output and error, and the test's environment changed by `extra_env` (as
    // `Spawn::env` in process.h). The output
    // modes in `cleared_output_modes` (c_oflag bits such as ONLCR or OPOST) are switched
    // off before the program starts. `args` go after the program's name.
    explicit PtySession(const std::string& program, const std::vector<std::string>& extra_env = {},
                        tcflag_t cleared_output_modes = 0,
                        const std::vector<std::string>& args = {});
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // True once everything the program wrote (echo included) contains `text`.
    bool wait_for(std::string_view text,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Types `bytes` as if at the keyboard.
    void type(std::string_view bytes);
    // Everything read from the terminal so far.
    const std::string& output() const { return output_; }
    // Waits for the program's end; its exit status, minus the signal that ended it, or
    // -1000 on a time-out (the program is then killed).
    int wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // True while the program is blocked reading its terminal (a read with nothing to
    // read), judged from the kernel's record of where it sleeps.
    bool is_waiting_for_input(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The program's process, for a signal.
    pid_t pid() const { return child_; }
    // Stops the terminal's output (tcflow's TCOOFF), as Ctrl+S or a flow-controlled line
    // does: the program's writes then take nothing; or starts it again.
    void set_output_stopped(bool stopped);

  private:
    // Reads whatever the terminal has, waiting at most `wait`.
    void pump(std::chrono::milliseconds wait);

    suite::UniqueFd master_;
    pid_t child_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    std::string output_;
};

}  // namespace test_support
