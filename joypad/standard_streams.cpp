#include "joypad/standard_streams.h"

#include <cerrno>

#include <fcntl.h>

namespace joypad {

bool occupy_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // open gives the lowest free descriptor, which is this one.
        if (::open("/dev/null", O_RDWR | O_NOCTTY) != fd) {
            return false;
        }
    }
    return true;
}

}  // namespace joypad
