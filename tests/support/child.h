// A function of the test run in a child process of its own, for what a test may not do
// to itself: close its standard descriptors, change its environment or limits, raise a
// signal, end.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace test_support {

struct ChildResult {
    // What the function returned, or minus the number of the signal that ended the child.
    int exit_code = 0;
    // Empty when the child ran and ended; else why not (the fork failed, or the time
    // limit passed and the child was killed).
    std::string failure;
};

// Runs `body` in a fork of the test process and waits for its end; the child ends with
// what `body` returns, without the test's exit handlers or its buffered output. The fork
// is of the test's one thread, so `body` may do what the test itself could; an exception
// that leaves it ends the child by std::terminate (SIGABRT). A child past `timeout` is
// killed, so that a function that hangs does not hang the suite.
ChildResult run_in_child(const std::function<int()>& body,
                         std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace test_support
