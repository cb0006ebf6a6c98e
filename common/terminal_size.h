// How large the terminal on a descriptor says it is, for the raw-mode session's screen
// and joypad's status line. A plain C library call.
#pragma once

#include <optional>

namespace terminal {

struct TerminalSize {
    // As the terminal reports them: 0 for a side it does not know (a new pseudo-terminal
    // says 0x0 until someone sets its size).
    int columns = 0;
    int rows = 0;
};

// Nothing when the descriptor is no terminal (or cannot be asked).
std::optional<TerminalSize> query_terminal_size(int fd);

}  // namespace terminal
