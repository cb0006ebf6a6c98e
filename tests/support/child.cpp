#include "tests/support/child.h"

#include "tests/support/reaping.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <unistd.h>

namespace test_support {
namespace {

// The body's own end: past this no handler of the test process may run in the child.
[[noreturn]] void end_child(const std::function<int()>& body) noexcept {
    _exit(body());
}

}  // namespace

ChildResult run_in_child(const std::function<int()>& body, std::chrono::milliseconds timeout) {
    ChildResult result;
    const pid_t child = fork();
    if (child == 0) {
        end_child(body);
    }
    if (child < 0) {
        result.failure = std::string("fork: ") + std::strerror(errno);
        return result;
    }
    const auto status = reap_by(child, Clock::now() + timeout);
    if (status) {
        result.exit_code = exit_code_of(*status);
        return result;
    }
    result.exit_code = exit_code_of(kill_and_reap(child, child));
    result.failure =
        "the child did not end within " + std::to_string(timeout.count()) + " ms and was killed";
    return result;
}

}  // namespace test_support
