// The text joypad shows: its help, and one line with the state it sends.
#pragma once

#include <string>
#include <string_view>

#include "joypad/pad_state.h"

namespace joypad {

enum class ReaderStatus {
    // The last snapshot still lies unread in the FIFO.
    waiting,
    // Someone took the last snapshot.
    reading,
};

// Lines end in CR LF, as the terminal in raw mode needs them.
std::string help_text(std::string_view fifo_path);

// The state as the reader will see it (readings 1..255, centre 128) and whether anyone
// reads. Always the same width, so that it can overwrite itself in place.
std::string status_line(const PadState& state, ReaderStatus reader);

}  // namespace joypad
