// The one home of the calls that read and set a terminal's modes, for the raw-mode
// session and for the exercises' question whether a stream is a terminal that adds a CR
// to each line feed. Plain C library calls, so that the exercises, which link only libc,
// can use it too.
#pragma once

#include <termios.h>

namespace terminal {

// False when the descriptor is no terminal (or cannot be asked).
bool read_modes(int fd, termios& modes);

// Sets the modes at once; async-signal-safe, so the session can call it from a handler.
bool set_modes(int fd, const termios& modes);

// Drops what the terminal has sent and nobody has read yet.
void discard_input(int fd);

// Whether a terminal in `modes` puts a CR before each line feed on its way out (OPOST and
// ONLCR, as a shell leaves it), so that a program writes a bare line feed for a line end
// there and CR LF where the terminal is raw.
constexpr bool adds_carriage_return(const termios& modes) {
    return (modes.c_oflag & OPOST) != 0 && (modes.c_oflag & ONLCR) != 0;
}

}  // namespace terminal
