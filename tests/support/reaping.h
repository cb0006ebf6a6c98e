// Waiting for a child with a time limit, shared by every way the test helpers start one:
// a child that hangs must not hang the suite, and a child that ends must never be left a
// zombie whose number the system could give to another process.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>

namespace test_support {

using Clock = std::chrono::steady_clock;

// What is left until `deadline` as poll's time-out, 0 once it has passed.
int milliseconds_until(Clock::time_point deadline);

// A wait status as the helpers report it: the exit status, or minus the number of the
// signal that ended the child.
int exit_code_of(int wait_status);

// The wait status of `child` once it ends, or nothing when `deadline` passes first (the
// child then still runs). `between` runs between two looks, a millisecond's sleep unless
// the caller has something to do meanwhile (reading what the child writes).
std::optional<int> reap_by(pid_t child, Clock::time_point deadline,
                           const std::function<void()>& between = {});

// Kills `target` (the child, or minus its process group, to end what it started too) and
// waits for `child`; its wait status.
int kill_and_reap(pid_t child, pid_t target);

}  // namespace test_support
