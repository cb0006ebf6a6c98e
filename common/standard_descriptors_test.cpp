#include "common/standard_descriptors.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/child.h"

namespace {

using test_support::run_in_child;

bool is_dev_null(int fd, int access_mode) {
    struct stat null_device {};
    struct stat opened {};
    const int flags = ::fcntl(fd, F_GETFL);
    // st_rdev is the device a node stands for, so it tells /dev/null from other character devices.
    // F_GETFD giving 0 means close-on-exec is off, so the descriptor outlives an exec.
    return ::stat("/dev/null", &null_device) == 0 && ::fstat(fd, &opened) == 0 &&
           S_ISCHR(opened.st_mode) && opened.st_rdev == null_device.st_rdev && flags != -1 &&
           (flags & O_ACCMODE) == access_mode && ::fcntl(fd, F_GETFD) == 0;
}

TEST(StandardDescriptors, ClosedOnesGetDevNullInTheAskedModeAndOpenOnesStay) {
    for (const int access_mode : {O_RDONLY, O_RDWR}) {
        const auto child = run_in_child([access_mode] {
            int pipe_ends[2];
            if (::pipe(pipe_ends) != 0 || ::dup2(pipe_ends[1], STDOUT_FILENO) < 0) {
                return 10;
            }
            ::close(STDIN_FILENO);
            ::close(STDERR_FILENO);
            struct stat before {};
            ::fstat(STDOUT_FILENO, &before);
            if (!suite::occupy_closed_standard_descriptors(access_mode)) {
                return 11;
            }
            struct stat after {};
            ::fstat(STDOUT_FILENO, &after);
            if (after.st_ino != before.st_ino || after.st_dev != before.st_dev) {
                return 12;  // the open one was replaced
            }
            const bool occupied =
                is_dev_null(STDIN_FILENO, access_mode) && is_dev_null(STDERR_FILENO, access_mode);
            return occupied ? 0 : 13;
        });
        EXPECT_EQ(child.exit_code, 0) << "access mode " << access_mode << ": " << child.failure;
    }
}

TEST(StandardDescriptors, ADevNullThatCannotBeOpenedIsReported) {
    const auto child = run_in_child([] {
        // Room for one descriptor only: 0 is filled, 1 cannot be.
        const rlimit one{1, 1};
        ::close(STDIN_FILENO);
        ::close(STDOUT_FILENO);
        ::close(STDERR_FILENO);
        if (::setrlimit(RLIMIT_NOFILE, &one) != 0) {
            return 10;
        }
        return suite::occupy_closed_standard_descriptors(O_RDONLY) ? 11 : 0;
    });
    EXPECT_EQ(child.exit_code, 0) << child.failure;
}

}  // namespace
