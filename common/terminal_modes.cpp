/*
 * Stateless termios calls; a failed one leaves its reason in errno.
 */
#include "common/terminal_modes.h"

namespace terminal {

bool read_modes(int fd, termios& modes) {
    return tcgetattr(fd, &modes) == 0;
}

bool set_modes(int fd, const termios& modes) {
    // TCSANOW does not wait for pending output, so stopped output cannot hold it up.
    return tcsetattr(fd, TCSANOW, &modes) == 0;
}

void discard_input(int fd) {
    tcflush(fd, TCIFLUSH);
}

}  // namespace terminal
