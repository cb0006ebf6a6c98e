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
namespace {

// Until `fd` takes bytes or has an error for the next write to meet (true), or an end is
// requested (false). The requesting signals are held off but for the wait itself, so that
// none can come between the look at the flag and the wait, which could otherwise wait for
// good on a terminal whose output is stopped. `watch_input` is kept from one wait of a
// write to the next: an input the program no longer reads is not offered to it again.
// Apart from the writes, whose frame it would otherwise weigh down: a frame the terminal
// takes at once never comes here.
[[gnu::noinline]] bool wait_for_output(int fd, const EndRequest& end, int input_fd,
                                       const std::function<AfterInput()>& take_input,
                                       bool& watch_input) {
    for (;;) {
        sigset_t previous;
        ::sigprocmask(SIG_BLOCK, &end.signals, &previous);
        std::array<pollfd, 2> watched{{{fd, POLLOUT, 0}, {input_fd, POLLIN, 0}}};
        int ready = -1;
        int wait_error = 0;
        if (*end.noted == 0) {
            ready = ::ppoll(watched.data(), watch_input ? 2 : 1, nullptr, &previous);
            wait_error = ready < 0 ? errno : 0;
        }
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        if (*end.noted != 0) {
            return false;
        }
        if (ready < 0) {
            // A wait the system refuses (no memory for it) would be tried again at once for
            // as long as the output is stopped: the rest is given up as on the way out.
            if (wait_error != EINTR) {
                return false;
            }
            continue;
        }
        if (watched[0].revents != 0) {
            return true;
        }
        if (watch_input && watched[1].revents != 0) {
            const AfterInput after = take_input();
            if (after == AfterInput::end_now) {
                return false;
            }
            watch_input = after == AfterInput::keep_watching;
        }
    }
}

}  // namespace

bool write_all_until_ended(int fd, std::string_view bytes, const EndRequest& end, int input_fd,
                           const std::function<AfterInput()>& take_input) {
    bool watch_input = input_fd >= 0 && static_cast<bool>(take_input);
    bool ended = false;
    while (!bytes.empty()) {
        if (ended || *end.noted != 0) {
            return write_all_within(fd, bytes, ending_write_budget_left_ms());
        }
        // The write itself needs no mask: it cannot wait, and a request that comes during
        // it is seen at the next look. A frame that the terminal takes costs this one call.
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        const int write_error = count < 0 ? errno : 0;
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
        ended = !wait_for_output(fd, end, input_fd, take_input, watch_input);
    }
    return true;
}

bool wait_until_output_takes_bytes(int fd, const EndRequest& end, int input_fd,
                                   const std::function<AfterInput()>& take_input) {
    bool watch_input = input_fd >= 0 && static_cast<bool>(take_input);
    return wait_for_output(fd, end, input_fd, take_input, watch_input);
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
