/*
 * Polls for a child's end up to a deadline, or kills and blocks until the child is reaped; both
 * give a wait status that exit_code_of turns into one signed number.
 */
#include "tests/support/reaping.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <limits>

#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

int milliseconds_until(Clock::time_point deadline) {
    // Rounded up, so 0.3 ms left gives 1, and 0 comes only once the deadline is reached.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() <= 0 ? 0
                             : static_cast<int>(std::min<std::chrono::milliseconds::rep>(
                                   left.count(), std::numeric_limits<int>::max()));
}

int exit_code_of(int wait_status) {
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -WTERMSIG(wait_status);
}

std::optional<int> reap_by(pid_t child, Clock::time_point deadline,
                           const std::function<void()>& between) {
    for (;;) {
        int status = 0;
        const pid_t reaped = waitpid(child, &status, WNOHANG);
        if (reaped == child) {
            return status;
        }
        // Not our child (any more): nothing is left to wait for.
        if (reaped < 0 && errno != EINTR) {
            return 0;
        }
        // Checked after the look, so a child that has already ended is reaped even past the
        // deadline.
        if (milliseconds_until(deadline) == 0) {
            return std::nullopt;
        }
        if (between) {
            between();
        } else {
            usleep(1000);
        }
    }
}

int kill_and_reap(pid_t child, pid_t target) {
    kill(target, SIGKILL);
    int status = 0;
    // A handled signal can interrupt the wait; without the retry the child would stay a zombie.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace test_support
