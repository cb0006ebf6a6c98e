// A file descriptor with one owner, closed when the owner goes: a device reopened, a
// search that tried many places or a test's pipe leaks nothing on any way out, and no
// descriptor is closed twice. Header only, on the C library alone, so that every part of
// the suite (the exercises' runtime too) may hold one.
#pragma once

#include <utility>

#include <unistd.h>

namespace suite {

class UniqueFd {
  public:
    UniqueFd() noexcept = default;
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    [[nodiscard]] int get() const noexcept { return fd_; }
    [[nodiscard]] bool valid() const noexcept { return fd_ >= 0; }
    explicit operator bool() const noexcept { return valid(); }

    // Gives the descriptor up to the caller, who must close it.
    [[nodiscard]] int release() noexcept { return std::exchange(fd_, -1); }

    // Closes what is held and holds `fd` instead. close(2) is not retried after EINTR:
    // on Linux the descriptor is gone either way, and a retry could close one that
    // another thread has just been given.
    void reset(int fd = -1) noexcept {
        const int old = std::exchange(fd_, fd);
        if (old >= 0) {
            ::close(old);
        }
    }

  private:
    int fd_ = -1;
};

}  // namespace suite
