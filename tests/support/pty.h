// A program on a pseudo-terminal in a test, for the behaviour a user sees at a console:
// prompts before the program waits, typed lines, what the terminal translates. The
// terminals of pseudo_terminal.h, with what fails there made a failure of the test.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/pseudo_terminal.h"

namespace test_support {

// A pseudo-terminal pair held by the test itself, for code that runs in the test's own
// process (or a fork of it) with the terminal side as its descriptor: 80x25, in the
// terminal's default mode. A terminal that cannot be opened fails the test, and its
// descriptors are then -1.
class PseudoTerminal {
  public:
    PseudoTerminal();
    ~PseudoTerminal() = default;
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // The terminal side, as a program sees it.
    int terminal_fd() const { return pair_ ? pair_->terminal_fd() : -1; }
    // What was written to the terminal, once nothing more arrives for a moment.
    std::string take_output();
    // Types `bytes` as if at the keyboard.
    void type(std::string_view bytes);
    termios mode() const;
    // Closes the controlling side, as a terminal window that is closed does: the terminal
    // side hangs up (writes fail with EIO, reads find the end).
    void hang_up();

  private:
    std::optional<TerminalPair> pair_;
};

class PtySession {
  public:
    // Starts `program` with the terminal (80x25, canonical mode, echo on) as its standard
    // input, output and error, and the test's environment changed by `extra_env` (as
    // `Spawn::env` in spawn.h). The output
    // modes in `cleared_output_modes` (c_oflag bits such as ONLCR or OPOST) are switched
    // off before the program starts. `args` go after the program's name.
    explicit PtySession(const std::string& program, const std::vector<std::string>& extra_env = {},
                        tcflag_t cleared_output_modes = 0,
                        const std::vector<std::string>& args = {});
    ~PtySession() = default;
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // True once everything the program wrote (echo included) contains `text`.
    bool wait_for(std::string_view text,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Types `bytes` as if at the keyboard.
    void type(std::string_view bytes);
    // Everything read from the terminal so far.
    const std::string& output() const;
    // Waits for the program's end; its exit status, minus the signal that ended it, or
    // -1000 on a time-out (the program is then killed).
    int wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // True while the program is blocked reading its terminal (a read with nothing to
    // read), judged from the kernel's record of where it sleeps.
    bool is_waiting_for_input(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The program's process, for a signal.
    pid_t pid() const { return program_ ? program_->pid() : -1; }
    // Stops the terminal's output (tcflow's TCOOFF), as Ctrl+S or a flow-controlled line
    // does: the program's writes then take nothing; or starts it again.
    void set_output_stopped(bool stopped);

  private:
    std::optional<TerminalProgram> program_;
};

}  // namespace test_support
