#include "joypad/stick_fifo.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace joypad {
namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

StickFifo::StickFifo(std::string path) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) == 0) {
        created_ = true;
    } else if (errno != EEXIST) {
        fail("cannot create the FIFO " + path_);
    } else if (struct stat status{}; ::lstat(path_.c_str(), &status) != 0 ||
                                     !S_ISFIFO(status.st_mode) || status.st_uid != ::geteuid()) {
        // In a shared directory such as /tmp, only a FIFO of one's own is taken over.
        errno = EEXIST;
        fail(path_ + " exists and is not a FIFO of this user");
    }
    // Linux opens a FIFO for reading and writing at once, without waiting for a peer.
    fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) {
        const int open_error = errno;
        if (created_) {
            ::unlink(path_.c_str());
        }
        errno = open_error;
        fail("cannot open " + path_);
    }
    // Watched only from here on, so that joypad's own opening is not counted. Without
    // inotify joypad still works; it just cannot refill the FIFO as quickly.
    watch_fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_fd_ >= 0 && ::inotify_add_watch(watch_fd_, path_.c_str(), IN_OPEN | IN_CLOSE) < 0) {
        ::close(watch_fd_);
        watch_fd_ = -1;
    }
}

StickFifo::~StickFifo() {
    if (watch_fd_ >= 0) {
        ::close(watch_fd_);
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (created_) {
        ::unlink(path_.c_str());
    }
}

void StickFifo::publish(const PadState& state, std::uint32_t time_ms, bool initial) {
    take_back_unread();
    const Snapshot snapshot = encode_snapshot(state, time_ms, initial);
    std::array<unsigned char, sizeof(Snapshot)> bytes{};
    std::size_t offset = 0;
    for (const auto& record : snapshot) {
        for (const unsigned char byte : record) {
            bytes[offset++] = byte;
        }
    }
    // Far below PIPE_BUF, so the write is whole or not at all, and after taking back the
    // unread records the pipe has room: a reader can never see part of a snapshot.
    for (;;) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written >= 0 || errno != EINTR) {
            return;
        }
    }
}

bool StickFifo::unread() const {
    int pending_bytes = 0;
    return ::ioctl(fd_, FIONREAD, &pending_bytes) == 0 && pending_bytes > 0;
}

void StickFifo::watch_readers(const PadState& state, std::uint32_t time_ms) {
    if (watch_fd_ < 0) {
        return;
    }
    bool reader_left = false;
    alignas(inotify_event) std::array<char, 4096> events{};
    for (;;) {
        const ssize_t length = ::read(watch_fd_, events.data(), events.size());
        if (length < 0 && errno == EINTR) {
            continue;
        }
        if (length <= 0) {
            break;
        }
        for (ssize_t offset = 0; offset < length;) {
            inotify_event event{};
            std::memcpy(&event, events.data() + offset, sizeof event);
            if ((event.mask & IN_OPEN) != 0) {
                ++readers_;
            }
            if ((event.mask & IN_CLOSE) != 0 && readers_ > 0) {
                --readers_;
                reader_left = true;
            }
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
    if (reader_left) {
        publish(state, time_ms, true);
    }
}

std::optional<int> StickFifo::readers() const {
    if (watch_fd_ < 0) {
        return std::nullopt;
    }
    return readers_;
}

void StickFifo::take_back_unread() {
    // A whole number of records at a time, so that a reader reading alongside in
    // multiples of records stays aligned with them.
    std::array<unsigned char, 64 * event_record_bytes> discard{};
    for (;;) {
        const ssize_t taken = ::read(fd_, discard.data(), discard.size());
        if (taken > 0) {
            continue;
        }
        if (taken < 0 && errno == EINTR) {
            continue;
        }
        return;  // EAGAIN: empty
    }
}

}  // namespace joypad
