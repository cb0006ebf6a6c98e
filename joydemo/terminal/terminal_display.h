// The text screen on the user's terminal: first as a stream of text at the cursor, from
// the first screen mode on as a full-screen view that is brought up to date by sending
// only the cells that changed, in one write.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/lost_output.h"
#include "joydemo/facilities/devices.h"
#include "joydemo/terminal/frame_encoder.h"
#include "joydemo/terminal/terminal_session.h"
#include "joydemo/terminal/terminal_text.h"

namespace joydemo {

// The line on standard error when there is no terminal to show the screen on, in code
// page 437 as the program's texts are.
inline constexpr std::string_view not_a_terminal_message =
    "joydemo: Die Ausgabe ist kein Terminal.\n";
inline constexpr int not_a_terminal_status = 1;

// A write to standard output that failed ends the program as it ends an exercise: that
// line on standard error (code page 437, sent as the exercises send it) and its status,
// with the terminal put back first. So does a write to the full-screen view that failed:
// the terminal has gone (hung up while SIGHUP is ignored) or takes nothing any more, and
// a program that went on would draw for nobody for ever. write_all goes on after EINTR
// and EAGAIN itself, so every failure it reports (EIO, ENXIO, EPIPE, ENOSPC ...) is for
// good.
inline constexpr std::string_view write_failure_message = suite::lost_output_line;
inline constexpr int write_failure_status = suite::lost_output_status;

class TerminalDisplay final : public Display {
  public:
    TerminalDisplay(TerminalSession& session, TextEncoding encoding,
                    std::function<void(int status)> exit_process);

    void stream_text(std::string_view cp437_text) override;
    void stream_line_end() override;
    // Without a terminal on standard output, says so and ends the program.
    void enter_screen_mode() override;
    void present(const TextScreen& screen) override;
    void restore() override;
    void write_after_restore(std::string_view cp437_text) override;

    // The terminal hung up while SIGHUP is ignored (its input ended): the whole screen
    // again, whose write then fails where the view is on that terminal. Before the first
    // screen mode nothing waits to be drawn, so an output that is a terminal is asked
    // whether it hung up too; the lines shown there went to nobody, and the program ends
    // as after any lost output.
    void terminal_hung_up();

    // Whether the program ever came to its first screen mode.
    bool screen_mode_entered() const { return screen_mode_entered_; }
    // Whether the program is on its way out: the terminal is being put back or is back.
    bool leaving() const { return leaving_; }

  private:
    // The text stream before the first screen mode, on a terminal or into a file or
    // pipe; a write that fails there ends the program.
    void write_stream(std::string_view bytes);
    // The end after a write to standard output that failed: the terminal put back, the
    // line on standard error, where a dead terminal may lose it too. Cold: kept out of
    // `present`, which runs several times a pass and would otherwise carry its frame.
    [[gnu::cold]] void end_for_lost_output();

    TerminalSession& session_;
    TextEncoding encoding_;
    std::function<void(int)> exit_process_;
    FrameEncoder encoder_;
    bool full_screen_ = false;
    bool screen_mode_entered_ = false;
    bool leaving_ = false;
    // Whether the terminal's cursor is at the start of a line in the normal screen.
    bool at_line_start_ = true;
    int width_ = 0;
    int height_ = 0;
    std::string update_bytes_;
};

}  // namespace joydemo
