// The terminal joydemo runs on, and the promise to leave it as it was found.
//
// From construction on, the keyboard is in raw mode (no echo, no line editing, Ctrl+C
// as a plain byte) and the cursor is hidden; the full-screen view comes with
// `enter_full_screen`. Every way out puts it all back: `restore` on the program's own
// ends, and for SIGTERM, SIGHUP, SIGINT and SIGQUIT an emergency path inside the signal
// handler (one write, one tcsetattr) before the signal takes its usual course. SIGTSTP
// restores and stops; on SIGCONT raw mode and the full-screen view come back and a
// repaint is requested, as it is for SIGWINCH.
//
// Signal handlers reach the session through process-wide state, so there is only ever
// one session at a time.
#pragma once

#include <string_view>

#include "joydemo/linux/wake_source.h"

namespace joydemo {

class TerminalSession final : public WakeSource {
  public:
    TerminalSession(int input_fd, int output_fd);
    ~TerminalSession() override;
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    bool input_is_terminal() const { return input_is_terminal_; }
    bool output_is_terminal() const { return output_is_terminal_; }
    int input_fd() const { return input_fd_; }
    int output_fd() const { return output_fd_; }

    // Writes all of `bytes` to the terminal at once, as far as the terminal takes them.
    void write(std::string_view bytes);
    // The alternate screen, as full-screen programs use, with the cursor hidden.
    void enter_full_screen();
    bool full_screen() const;
    // Cursor shown, colours reset, the alternate screen left, the keyboard's mode as it
    // was. Safe to call more than once.
    void restore();
    // True once after the terminal changed size or came back from a stop.
    bool take_repaint_request();
    // The terminal's size in cells, 80x25 where it cannot say.
    void size(int& width, int& height) const;

    // Signals write a byte to a pipe so that a sleeping clock wakes up for them.
    int wake_fd() const override;
    void on_wake() override;

  private:
    int input_fd_;
    int output_fd_;
    bool input_is_terminal_ = false;
    bool output_is_terminal_ = false;
};

}  // namespace joydemo
