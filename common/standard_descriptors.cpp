#include "common/standard_descriptors.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace suite {

bool occupy_closed_standard_descriptors(int access_mode) {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // open gives the lowest free descriptor, which is this one; anything else would
        // be a descriptor opened for nothing, and this one still closed.
        const int opened = ::open("/dev/null", access_mode | O_NOCTTY);
        if (opened != fd) {
            if (opened >= 0) {
                ::close(opened);
            }
            return false;
        }
    }
    return true;
}

}  // namespace suite
