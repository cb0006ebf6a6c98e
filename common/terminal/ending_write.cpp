#include "common/terminal/ending_write.h"

#include <array>
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/path_parts.h"
#include "common/write_all.h"

namespace terminal {

bool write_all_until_ended(int fd, std::string_view bytes, const EndRequest& end, int input_fd,
                           const std::function<bool()>& take_input) {
    bool watch_input = input_fd >= 0 && static_cast<bool>(take_input);
    while (!bytes.empty()) {
        sigset_t previous;
        ::sigprocmask(SIG_BLOCK, &end.signals, &previous);
        if (*end.noted != 0) {
            ::sigprocmask(SIG_SETMASK, &previous, nullptr);
            return write_all_within(fd, bytes, ending_write_budget_left_ms());
        }
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        const int write_error = count < 0 ? errno : 0;
        std::array<pollfd, 2> watched{{{fd, POLLOUT, 0}, {input_fd, POLLIN, 0}}};
        int ready = 0;
        if (write_error == EAGAIN || write_error == EWOULDBLOCK) {
            // A request that comes now ends this wait with EINTR, as the mask is given back
            // for it alone.
            ready = ::ppoll(watched.data(), watch_input ? 2 : 1, nullptr, &previous);
        }
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        if (count > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(count));
            continue;
        }
        if (write_error == EINTR) {
            continue;
        }
        if (write_error != EAGAIN && write_error != EWOULDBLOCK) {
            errno = count == 0 ? EIO : write_error;
            return false;
        }
        if (ready > 0 && watch_input && watched[1].revents != 0) {
            watch_input = take_input();
        }
    }
    return true;
}

suite::UniqueFd reopen_without_blocking(int fd) {
    // The same terminal, as /proc names the open file, in an open file of its own: the
    // one of the output is the shell's too, and must keep blocking for it.
    suite::UniqueFd twin(
        ::open(suite::descriptor_path(fd).c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    struct stat twin_status {};
    if (!twin || ::fstat(fd, &status) != 0 || ::fstat(twin.get(), &twin_status) != 0 ||
        !S_ISCHR(twin_status.st_mode) || twin_status.st_rdev != status.st_rdev) {
        return {};
    }
    return twin;
}

}  // namespace terminal
