#include "common/joypad_fifo_path.h"

namespace suite {

std::string default_joypad_fifo_path(const char* xdg_runtime_dir, uid_t uid) {
    // A relative runtime directory is to be ignored, as the XDG rules say: it would name
    // a different FIFO from every working directory.
    if (xdg_runtime_dir != nullptr && xdg_runtime_dir[0] == '/') {
        return std::string(xdg_runtime_dir) + "/joypad";
    }
    return "/tmp/joypad-" + std::to_string(uid);
}

}  // namespace suite
