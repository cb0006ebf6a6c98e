/*
 * Checks who owns a descriptor by asking the kernel, after moves, releases and resets of real pipe
 * ends, whether the raw number is still open.
 */
#include "common/unique_fd.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether `fd` is an open descriptor of this process.
bool is_open(int fd) {
    // Only EBADF means closed; errno is looked at only after fcntl returned -1, so a stale value
    // cannot mislead.
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

std::array<int, 2> pipe_ends() {
    std::array<int, 2> ends{-1, -1};
    EXPECT_EQ(::pipe2(ends.data(), O_CLOEXEC), 0);
    return ends;
}

TEST(UniqueFd, ClosesWhatItHoldsOnceAndOnlyOnce) {
    const auto [read_end, write_end] = pipe_ends();
    {
        suite::UniqueFd reader(read_end);
        suite::UniqueFd moved(std::move(reader));
        EXPECT_FALSE(reader.valid());  // NOLINT(bugprone-use-after-move): moved-from is empty
        EXPECT_EQ(moved.get(), read_end);
        suite::UniqueFd assigned;
        assigned = std::move(moved);
        // After two moves `assigned` alone holds the descriptor, and its destructor closes it at
        // the block's end.
        EXPECT_TRUE(is_open(read_end));
    }
    EXPECT_FALSE(is_open(read_end));

    suite::UniqueFd writer(write_end);
    const int given_up = writer.release();
    EXPECT_FALSE(writer);
    writer.reset();  // holds nothing: closes nothing
    EXPECT_TRUE(is_open(given_up));
    // Takes the released number back, so the next reset has something to close.
    writer.reset(given_up);
    writer.reset();
    EXPECT_FALSE(is_open(write_end));
}

TEST(UniqueFd, AssignmentClosesTheDescriptorItReplaces) {
    const auto [read_end, write_end] = pipe_ends();
    suite::UniqueFd kept(read_end);
    suite::UniqueFd other(write_end);
    // Leaves `other` at -1, so `write_end` is closed once, by `kept`.
    kept = std::move(other);
    EXPECT_FALSE(is_open(read_end));
    EXPECT_EQ(kept.get(), write_end);
    EXPECT_TRUE(is_open(write_end));
}

}  // namespace
