// What the helpers' children do between fork and exec, where only async-signal-safe calls
// are allowed: the test process may have other threads, and one of them may have held
// the allocator's lock at the fork. Nothing here allocates.
#pragma once

#include <cstring>
#include <initializer_list>

#include <fcntl.h>
#include <unistd.h>

namespace test_support {

// Writes the parts to standard error, for a child that cannot become its program.
inline void say_in_child(std::initializer_list<const char*> parts) {
    for (const char* part : parts) {
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, part, std::strlen(part));
    }
}

// Puts the close-on-exec descriptor `fd` at `target` for the program: the copy dup2 makes
// stays open across exec. A descriptor already at its place is its own copy and only
// loses the flag.
inline void hand_down(int fd, int target) {
    if (fd == target) {
        fcntl(fd, F_SETFD, 0);
    } else {
        dup2(fd, target);
    }
}

}  // namespace test_support
