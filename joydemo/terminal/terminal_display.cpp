#include "joydemo/terminal/terminal_display.h"
#include "common/write_all.h"

#include <cerrno>
#include <string>
#include <utility>

#include <poll.h>
#include <unistd.h>

namespace joydemo {
namespace {
constexpr std::string_view line_end = "\r\n";

// Whether the terminal on `fd` hung up, asked without a byte written: poll says so of a
// terminal whose other side has gone, and of nothing that still takes output.
bool has_hung_up(int fd) {
    pollfd output{fd, 0, 0};
    int ready = 0;
    do {
        ready = ::poll(&output, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (output.revents & (POLLHUP | POLLERR)) != 0;
}
}  // namespace

TerminalDisplay::TerminalDisplay(TerminalSession& session, TextEncoding encoding,
                                 std::function<void(int status)> exit_process)
    : session_(session),
      encoding_(encoding),
      exit_process_(std::move(exit_process)),
      encoder_(encoding) {}

void TerminalDisplay::write_stream(std::string_view bytes) {
    if (!terminal::write_all(session_.output_fd(), bytes)) {
        end_for_lost_output();
    }
}

void TerminalDisplay::end_for_lost_output() {
    restore();
    // Standard error is often the terminal that has gone.
    write_last_words(write_failure_message, encoding_);
    exit_process_(write_failure_status);
}

void TerminalDisplay::terminal_hung_up() {
    session_.request_repaint();
    if (!full_screen_ && session_.output_is_terminal() && has_hung_up(session_.output_fd())) {
        end_for_lost_output();
    }
}

void TerminalDisplay::stream_text(std::string_view cp437_text) {
    if (cp437_text.empty()) {
        return;
    }
    // Into a file or a pipe the bytes go as they are, as the exercises write theirs; a
    // terminal gets glyphs, 0x0A included, since no byte of a text acts as a control.
    std::string out;
    for (const char byte : cp437_text) {
        if (session_.output_is_terminal()) {
            append_glyph(out, static_cast<std::uint8_t>(byte), encoding_);
        } else {
            out += byte;
        }
    }
    write_stream(out);
    at_line_start_ = false;
}

void TerminalDisplay::stream_line_end() {
    write_stream(line_end);
    at_line_start_ = true;
}

void TerminalDisplay::enter_screen_mode() {
    if (!session_.output_is_terminal()) {
        session_.restore();
        write_last_words(not_a_terminal_message, encoding_);
        exit_process_(not_a_terminal_status);
        return;
    }
    session_.enter_full_screen();
    full_screen_ = true;
    screen_mode_entered_ = true;
    encoder_.invalidate();
    width_ = 0;
    height_ = 0;
}

void TerminalDisplay::present(const TextScreen& screen) {
    if (!full_screen_) {
        return;
    }
    if (session_.take_repaint_request() || width_ == 0) {
        session_.size(width_, height_);
        encoder_.invalidate();
    } else if (!screen.anything_changed()) {
        // Most calls: a read of the buttons or the stick that follows the pass's one
        // present has nothing to send.
        return;
    }
    // The buffer keeps its memory from one present to the next: a pass of the figure
    // loop allocates nothing.
    update_bytes_.clear();
    encoder_.update(screen, width_, height_, update_bytes_);
    if (!update_bytes_.empty() && !session_.write(update_bytes_)) {
        end_for_lost_output();
    }
}

void TerminalDisplay::restore() {
    leaving_ = true;
    session_.restore();
    full_screen_ = false;
}

void TerminalDisplay::write_after_restore(std::string_view cp437_text) {
    std::string out;
    if (!at_line_start_) {
        out += line_end;
    }
    for (const char byte : cp437_text) {
        append_glyph(out, static_cast<std::uint8_t>(byte), encoding_);
    }
    out += line_end;
    at_line_start_ = true;
    // The line that says why the program ends must not vanish unsaid either.
    if (!session_.write(out)) {
        end_for_lost_output();
    }
}

}  // namespace joydemo
