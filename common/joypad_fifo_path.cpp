#include "common/joypad_fifo_path.h"

namespace suite {

std::string default_joypad_fifo_path(const char* xdg_runtime_dir, uid_t uid) {
    if (xdg_runtime_dir != nullptr && xdg_runtime_dir[0] != '\0') {
        return std::string(xdg_runtime_dir) + "/joypad";
    }
    return "/tmp/joypad-" + std::to_string(uid);
}

}  // namespace suite
