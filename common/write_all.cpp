#include "common/write_all.h"

#include <cerrno>
#include <cstddef>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace terminal {
namespace {

long milliseconds_since(const timespec& start) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1'000'000L;
}

}  // namespace

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A descriptor someone set to non-blocking: wait until it takes more, as a
            // blocking one would.
            pollfd ready{fd, POLLOUT, 0};
            if (::poll(&ready, 1, -1) < 0 && errno != EINTR) {
                return false;
            }
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool write_all_within(int fd, std::string_view bytes, int budget_ms) {
    const int saved_errno = errno;
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    const int flags = ::fcntl(fd, F_GETFL);
    // Where the flags cannot be had or set the write blocks as it would anyway; nothing
    // better is left to try.
    const bool made_nonblocking =
        flags >= 0 && (flags & O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
    bool complete = true;
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        // Taken before the clock is read: clock_gettime may set errno even when it works.
        const int write_error = written < 0 ? errno : 0;
        if (write_error == EINTR) {
            continue;
        }
        const long left = budget_ms - milliseconds_since(start);
        if ((write_error == EAGAIN || write_error == EWOULDBLOCK) && left > 0) {
            pollfd ready{fd, POLLOUT, 0};
            if (::poll(&ready, 1, static_cast<int>(left)) >= 0 || errno == EINTR) {
                continue;
            }
        }
        complete = false;
        break;
    }
    if (made_nonblocking) {
        ::fcntl(fd, F_SETFL, flags);
    }
    errno = saved_errno;
    return complete;
}

int ending_write_budget_left_ms() {
    static bool started = false;
    static timespec start{};
    if (!started) {
        ::clock_gettime(CLOCK_MONOTONIC, &start);
        started = true;
    }
    const long left = ending_write_budget_ms - milliseconds_since(start);
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace terminal
