// Where joypad makes its FIFO when it is given no path, and so where joydemo looks for
// it when no device is named: the two must agree, or a joypad started without a path is
// never found.
#pragma once

#include <string>

#include <sys/types.h>

namespace suite {

// $XDG_RUNTIME_DIR/joypad, the user's own directory that only the user can enter, or
// /tmp/joypad-<uid> when the runtime directory is unset, empty or not an absolute path.
std::string default_joypad_fifo_path(const char* xdg_runtime_dir, uid_t uid);

}  // namespace suite
