/*
 * Takes over a terminal for an object's lifetime and hands it back afterwards. The settings are
 * saved before they are changed, and the cursor is hidden last, so a constructor that throws
 * leaves no hidden cursor behind. The destructor undoes both in reverse order.
 */
#include "joypad/raw_terminal.h"

#include <cerrno>
#include <cstddef>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace joypad {
namespace {

constexpr std::string_view hide_cursor = "\x1b[?25l";
constexpr std::string_view show_cursor = "\x1b[?25h";

}  // namespace

RawTerminal::RawTerminal(int input_fd, int output_fd) : input_fd_(input_fd), output_fd_(output_fd) {
    if (::tcgetattr(input_fd_, &saved_) != 0) {
        throw std::system_error(errno, std::generic_category(), "standard input is not a terminal");
    }
    termios raw = saved_;
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    // With both at 0 a read returns at once, with no bytes if no key is waiting, so the caller has
    // to do the waiting.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    // TCSAFLUSH also drops input typed but not yet read, here and when the old mode is restored.
    if (::tcsetattr(input_fd_, TCSAFLUSH, &raw) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot set the terminal mode");
    }
    write_all(output_fd_, hide_cursor.data(), hide_cursor.size());
}

RawTerminal::~RawTerminal() {
    write_all(output_fd_, show_cursor.data(), show_cursor.size());
    ::tcsetattr(input_fd_, TCSAFLUSH, &saved_);
}

void write_all(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // A write may take only part of the bytes; the next round goes on from there.
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

}  // namespace joypad
