#include "joydemo/linux/linux_joystick.h"

#include <array>
#include <cerrno>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace joydemo {

LinuxJoystick::LinuxJoystick(std::string path, Clock& clock)
    : path_(std::move(path)), clock_(clock) {
    open_device();
}

LinuxJoystick::~LinuxJoystick() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void LinuxJoystick::open_device() {
    next_open_attempt_ = clock_.now() + reopen_interval;
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        return;
    }
    struct stat status {};
    is_fifo_ = fstat(fd_, &status) == 0 && S_ISFIFO(status.st_mode);
    decoder_.drop_partial();
}

void LinuxJoystick::unplugged() {
    ::close(fd_);
    fd_ = -1;
    state_.buttons.fill(false);
    decoder_.drop_partial();
    next_open_attempt_ = clock_.now() + reopen_interval;
}

JoystickState LinuxJoystick::sample() {
    if (fd_ < 0 && clock_.now() >= next_open_attempt_) {
        open_device();
    }
    if (!watched_and_quiet_ || wake_fd() < 0) {
        read_records();
    }
    watched_and_quiet_ = false;
    sampled_ = state_;
    return state_;
}

std::chrono::nanoseconds LinuxJoystick::unchanged_until() {
    if (state_ != sampled_) {
        return std::chrono::nanoseconds::min();
    }
    return fd_ < 0 ? next_open_attempt_ : std::chrono::nanoseconds::max();
}

void LinuxJoystick::read_records() {
    // Records are 8 bytes; a buffer of whole records keeps a read from splitting one
    // that the writer sent whole.
    std::array<char, 64 * JsEventDecoder::record_size> bytes{};
    while (fd_ >= 0) {
        const ssize_t count = ::read(fd_, bytes.data(), bytes.size());
        if (count > 0) {
            decoder_.feed(std::string_view(bytes.data(), static_cast<std::size_t>(count)), state_);
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && errno == EAGAIN) {
            break;
        }
        if (count == 0 && is_fifo_) {
            // No writer at the moment, which is a stick pulled out: its buttons read up
            // and its axes keep their readings until a writer comes back. The FIFO is
            // opened afresh: a read end opened while no writer is there reports no
            // hang-up, so the clock goes on watching it and wakes for the next writer's
            // records instead of for the hang-up over and over.
            state_.buttons.fill(false);
            ::close(fd_);
            fd_ = -1;
            open_device();
            break;
        }
        unplugged();
    }
}

}  // namespace joydemo
