// Pseudo-terminals for the behaviour a user sees at a console, without GoogleTest: a
// pair of ends the caller holds, and a program started on one. Failures are thrown as
// std::system_error; the test layer (pty.h) turns them into test failures, and a plain
// program (a bench) prints them.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/unique_fd.h"

namespace test_support {

// Every terminal here is the PC's screen: 80 columns, 25 rows.
inline constexpr unsigned short terminal_columns = 80;
inline constexpr unsigned short terminal_rows = 25;

// A pseudo-terminal's two ends, each closed on exec: a program the caller starts later
// must hold no end of it, or the terminal would not hang up while that program lives.
struct TerminalEnds {
    suite::UniqueFd controller;
    suite::UniqueFd terminal;
};

// A new terminal of 80x25, or the size given, in the kernel's default mode (canonical,
// echo on).
TerminalEnds open_terminal(unsigned short columns = terminal_columns,
                           unsigned short rows = terminal_rows);

// The parts of two terminal modes that the terminal acts on.
bool same_mode(const termios& a, const termios& b);

// A pseudo-terminal pair held by the caller, for code that runs in its own process (or
// a fork of it) with the terminal side as its descriptor.
class TerminalPair {
  public:
    TerminalPair();
    // The controlling side goes first, so that the terminal side hangs up as it closes.
    ~TerminalPair() { hang_up(); }
    TerminalPair(const TerminalPair&) = delete;
    TerminalPair& operator=(const TerminalPair&) = delete;

    // The terminal side, as a program sees it.
    int terminal_fd() const { return ends_.terminal.get(); }
    // What was written to the terminal, once nothing more arrives for a moment.
    std::string take_output();
    // Types `bytes` as if at the keyboard.
    void type(std::string_view bytes);
    termios mode() const;
    // Closes the controlling side, as a terminal window that is closed does: the terminal
    // side hangs up (writes fail with EIO, reads find the end).
    void hang_up() { ends_.controller.reset(); }

  private:
    TerminalEnds ends_;
};

// A program to start on a terminal of its own. A name without a slash is looked up on
// PATH, as a shell does, before the fork.
// NOLINTBEGIN(readability-redundant-member-init): see Spawn in spawn.h
struct TerminalSpawn {
    std::string program{};
    // Passed after the program name.
    std::vector<std::string> args{};
    // The caller's environment changed by these, as Spawn::env in spawn.h.
    std::vector<std::string> env{};
    // Output modes (c_oflag bits such as ONLCR or OPOST) switched off before the program
    // starts.
    tcflag_t cleared_output_modes = 0;
    unsigned short columns = terminal_columns;
    unsigned short rows = terminal_rows;
};
// NOLINTEND(readability-redundant-member-init)

// A program started on a terminal: its controlling side, non-blocking, and its process,
// which the caller reaps.
struct ProgramOnTerminal {
    suite::UniqueFd controller;
    pid_t pid = -1;
};

// Starts the program with a new terminal (its size, canonical mode, echo on) as its
// controlling terminal and its standard input, output and error, in a session of its
// own. A program that cannot be executed ends with status 127 and says so on the
// terminal.
ProgramOnTerminal start_on_terminal(const TerminalSpawn& spawn);

// A program on a terminal with what it wrote, killed and reaped when the object goes.
class TerminalProgram {
  public:
    explicit TerminalProgram(const TerminalSpawn& spawn);
    ~TerminalProgram();
    TerminalProgram(const TerminalProgram&) = delete;
    TerminalProgram& operator=(const TerminalProgram&) = delete;

    pid_t pid() const { return program_.pid; }
    // The controlling side of its terminal.
    int controller_fd() const { return program_.controller.get(); }
    // True once everything the program wrote (echo included) contains `text`.
    bool wait_for(std::string_view text, std::chrono::milliseconds timeout);
    // Types `bytes` as if at the keyboard, reading the program's output while the
    // terminal takes no more.
    void type(std::string_view bytes);
    // Everything read from the terminal so far.
    const std::string& output() const { return output_; }
    // The program's exit status or minus the signal that ended it, once it has ended;
    // nothing when it did not end within `timeout` (it is then killed).
    std::optional<int> wait_exit(std::chrono::milliseconds timeout);
    // True while the program is blocked reading its terminal (a read with nothing to
    // read), judged from the kernel's record of where it sleeps.
    bool is_waiting_for_input(std::chrono::milliseconds timeout);

  private:
    // Reads whatever the terminal has, waiting at most `wait`.
    void pump(std::chrono::milliseconds wait);

    ProgramOnTerminal program_;
    bool reaped_ = false;
    int status_ = 0;
    std::string output_;
};

}  // namespace test_support
