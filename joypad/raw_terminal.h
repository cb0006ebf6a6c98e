// The terminal in the mode joypad needs: every key at once, nothing echoed, no signal
// keys (Ctrl+C arrives as a byte and quits), the cursor hidden. The destructor puts back
// exactly what it found, on every way out of main.
#pragma once

#include <cstddef>

#include <termios.h>

namespace joypad {

class RawTerminal {
  public:
    // Throws std::system_error when `input_fd` is not a terminal.
    RawTerminal(int input_fd, int output_fd);
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

  private:
    int input_fd_ = -1;
    int output_fd_ = -1;
    termios saved_{};
};

// Writes all of `bytes`, retrying after signals; gives up quietly on other errors, since
// a terminal that cannot be written to leaves nothing to report to.
void write_all(int fd, const char* bytes, std::size_t count);

}  // namespace joypad
