/*
 * Asks the kernel for the window size and turns a refusal into an empty optional.
 */
#include "common/terminal_size.h"

#include <sys/ioctl.h>

namespace terminal {

std::optional<TerminalSize> query_terminal_size(int fd) {
    winsize window{};
    if (::ioctl(fd, TIOCGWINSZ, &window) != 0) {
        return std::nullopt;
    }
    // The unsigned 16-bit fields widen to int, so 65535 stays positive.
    return TerminalSize{window.ws_col, window.ws_row};
}

}  // namespace terminal
