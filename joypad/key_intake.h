// What joypad makes of one read of its terminal: the keys to the controls, and whether the
// key loop goes on. The read itself stays with the loop, so this can be tried in memory.
#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include "common/terminal/input_tokenizer.h"
#include "joypad/paced_controls.h"

namespace joypad {

// After a read that gave `count` bytes (-1 and `error` for a failure): false when the
// terminal is gone, true for a read to be tried again.
bool read_goes_on(long count, int error);

// Feeds what the terminal sent to the controls. False when joypad is to end: q, Ctrl+C,
// Ctrl+D. `signal_job` sends a signal to joypad's job, for the keys that stand for one.
bool take_key_bytes(std::string_view bytes, terminal::InputTokenizer& tokenizer,
                    PacedControls& controls, std::chrono::milliseconds now,
                    const std::function<void(int)>& signal_job);

}  // namespace joypad
