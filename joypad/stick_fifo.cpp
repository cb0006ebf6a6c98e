#include "joypad/stick_fifo.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/path_parts.h"
#include "common/stick_fifo_locks.h"
#include "common/stick_file_rule.h"

namespace joypad {
namespace {

[[noreturn]] void fail(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

bool same_file(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// What makes a FIFO found at the path unfit, or nothing. A FIFO that others may write
// into would let them move the stick under joydemo, and narrowing its mode now would not
// shut out one who opened it already; so it is refused, not narrowed.
std::optional<std::string> unfit_fifo(const struct stat& status, const std::string& path) {
    if (S_ISLNK(status.st_mode)) {
        return "is a symbolic link; joypad takes only a FIFO of your own at that path";
    }
    if (!S_ISFIFO(status.st_mode)) {
        return "exists and is not a FIFO";
    }
    switch (suite::stick_file_fault(status, ::geteuid())) {
        case suite::StickFileFault::none:
            return std::nullopt;
        case suite::StickFileFault::foreign_owner:
            return "is a FIFO of another user; choose a path of your own";
        case suite::StickFileFault::writable_by_others:
            return "is a FIFO that others may write to (chmod go-w " + path + ", or remove it)";
    }
    return std::nullopt;
}

// What last_words needs, prepared while nothing is in a hurry; a signal handler must
// neither allocate nor take a lock.
struct LastWords {
    int write_fd = -1;
    std::array<char, 4096> made_path{};  // empty: the FIFO is not joypad's to remove
    dev_t made_device = 0;
    ino_t made_inode = 0;
    std::array<unsigned char, sizeof(Snapshot)> centred{};
};
LastWords last_words_state;
volatile std::sig_atomic_t last_words_armed = 0;

// How often a start tries again when the path changes under it (the FIFO of a joypad
// that just ended going away, a name of its own already taken), before it gives up.
constexpr int most_opening_attempts = 8;

// Every end joypad opens: without waiting, never as a terminal, never through a link,
// and not handed on.
constexpr int end_flags = O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;

// A name beside `path` (a link must stay in one file system) that nobody else uses.
std::string staging_path(const std::string& path, int attempt) {
    return path + ".joypad-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
}

// Whether `path` still names the FIFO open on `fd`: a FIFO that was replaced at its path
// is not this joypad's to remove.
bool still_at_path(const char* path, int fd) {
    struct stat at_path {};
    struct stat held {};
    return ::lstat(path, &at_path) == 0 && ::fstat(fd, &held) == 0 && same_file(at_path, held);
}

// Another end of the FIFO open on `fd`. Through /proc it is that very FIFO whatever
// happened to the path since; without /proc (a bare chroot) the path is opened again
// and taken only if it still names the same FIFO. Not valid, with errno set, when it
// cannot be had.
suite::UniqueFd open_other_end(int fd, const std::string& path, int flags) {
    flags |= O_NONBLOCK | O_CLOEXEC;
    suite::UniqueFd other(::open(suite::descriptor_path(fd).c_str(), flags));
    if (other || errno != ENOENT) {
        return other;
    }
    suite::UniqueFd by_path(::open(path.c_str(), flags | O_NOFOLLOW | O_NOCTTY));
    struct stat expected {};
    struct stat found {};
    if (by_path && (::fstat(fd, &expected) != 0 || ::fstat(by_path.get(), &found) != 0 ||
                    !same_file(expected, found))) {
        by_path.reset();
        errno = ESTALE;
    }
    return by_path;
}

}  // namespace

StickFifo::StickFifo(std::string path) : path_(std::move(path)) {
    for (int attempt = 0; !write_fd_; ++attempt) {
        struct stat found {};
        if (::lstat(path_.c_str(), &found) == 0) {
            open_found(found);
        } else if (errno != ENOENT || attempt == most_opening_attempts) {
            fail(errno, "cannot create the FIFO " + path_);
        } else {
            create();  // leaves write_fd_ empty when another FIFO came to the path first
        }
    }
    last_words_state.write_fd = write_fd_.get();
    last_words_state.made_path.fill('\0');
    struct stat held {};
    if (created_ && path_.size() < last_words_state.made_path.size() &&
        ::fstat(write_fd_.get(), &held) == 0) {
        std::memcpy(last_words_state.made_path.data(), path_.data(), path_.size());
        last_words_state.made_device = held.st_dev;
        last_words_state.made_inode = held.st_ino;
    }
    std::size_t offset = 0;
    for (const auto& record : encode_snapshot(PadState{}, 0, false)) {
        std::memcpy(last_words_state.centred.data() + offset, record.data(), record.size());
        offset += record.size();
    }
    // Without inotify joypad still works; it just looks for readers less promptly. A read
    // wakes it too: a replay waits for its reader to take the state (see replay.h).
    watch_fd_.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    constexpr std::uint32_t events = IN_OPEN | IN_CLOSE | IN_ACCESS;
    const int watch = watch_fd_.get();
    if (watch >= 0 &&
        ::inotify_add_watch(watch, suite::descriptor_path(write_fd_.get()).c_str(), events) < 0 &&
        ::inotify_add_watch(watch, path_.c_str(), events | IN_DONT_FOLLOW) < 0) {
        watch_fd_.reset();
    }
    // Armed last: should the constructor throw, its write end is closed, and a handler
    // armed before would write into whatever descriptor came to have that number.
    last_words_armed = 1;
}

void StickFifo::open_found(const struct stat& found) {
    if (const auto reason = unfit_fifo(found, path_)) {
        // A refusal, not a failed call: no system error text belongs after it.
        throw std::runtime_error(path_ + " " + *reason);
    }
    // The write end first, and the lock on it: a write end is nobody's reader, so a joypad
    // already sending on this FIFO, which watches its readers, does not see this one come
    // and go. O_NOFOLLOW and the comparison with what lstat saw make sure it is the
    // checked FIFO that is opened, even if the path was swapped meanwhile.
    suite::UniqueFd fd(::open(path_.c_str(), O_WRONLY | end_flags));
    if (!fd && errno == ENXIO) {
        // Nobody reads, and Linux opens a write end without waiting only beside a read
        // end. A joypad already here may see this read end for a moment, but as it takes
        // nothing, never as its reader.
        suite::UniqueFd read_fd(::open(path_.c_str(), O_RDONLY | end_flags));
        if (!read_fd) {
            fail(errno, "cannot open " + path_);
        }
        struct stat opened {};
        if (::fstat(read_fd.get(), &opened) != 0 || !same_file(found, opened)) {
            throw std::runtime_error(path_ + " changed while it was opened");
        }
        fd = open_other_end(read_fd.get(), path_, O_WRONLY);
        const int open_error = errno;
        read_fd.reset();
        errno = open_error;
    }
    if (!fd) {
        fail(errno, "cannot open " + path_ + " for writing");
    }
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || !same_file(found, opened) || unfit_fifo(opened, path_)) {
        throw std::runtime_error(path_ + " changed while it was opened");
    }
    // The FIFO is the other joypad's then, and stays.
    if (!suite::lock_stick_fifo_writer(fd.get())) {
        const int error = errno;
        if (suite::held_by_another(error)) {
            // A refusal, not a failed call: no system error text belongs after it.
            throw std::runtime_error("another joypad is sending on " + path_);
        }
        fail(error, "cannot lock " + path_);
    }
    write_fd_ = std::move(fd);
}

void StickFifo::create() {
    // Made under a name of its own and locked before it appears at the path, so that of
    // joypads starting together the one that made the FIFO is the one that keeps it, and
    // no other can take it, or remove it, in between.
    std::string staged;
    for (int attempt = 0;; ++attempt) {
        staged = staging_path(path_, attempt);
        if (::mkfifo(staged.c_str(), 0600) == 0) {
            break;
        }
        if (errno != EEXIST || attempt == most_opening_attempts) {
            fail(errno, "cannot create the FIFO " + path_);
        }
    }
    suite::UniqueFd read_fd(::open(staged.c_str(), O_RDONLY | end_flags));
    struct stat made {};
    suite::UniqueFd fd;
    if (read_fd && ::fstat(read_fd.get(), &made) == 0 && S_ISFIFO(made.st_mode) &&
        !unfit_fifo(made, path_)) {
        fd = open_other_end(read_fd.get(), staged, O_WRONLY);
    }
    int error = errno;
    read_fd.reset();
    if (fd && !suite::lock_stick_fifo_writer(fd.get())) {
        error = errno;
        fd.reset();
    }
    // link, unlike rename, never replaces what came to the path meanwhile.
    const bool linked = fd && ::link(staged.c_str(), path_.c_str()) == 0;
    if (fd && !linked) {
        error = errno;
        fd.reset();
    }
    ::unlink(staged.c_str());
    if (linked) {
        write_fd_ = std::move(fd);
        created_ = true;
    } else if (error != EEXIST) {
        fail(error, "cannot create the FIFO " + path_);
    }
}

StickFifo::~StickFifo() {
    last_words_armed = 0;
    if (last_sent_ != PadState{}) {
        centre();
    }
    // Still under the lock, so no other joypad has taken the FIFO meanwhile.
    if (created_ && still_at_path(path_.c_str(), write_fd_.get())) {
        ::unlink(path_.c_str());
    }
}

Snapshot StickFifo::publish(const PadState& state, std::uint32_t time_ms, bool initial) {
    const Snapshot snapshot = encode_snapshot(state, time_ms, initial);
    std::array<unsigned char, sizeof(Snapshot)> bytes{};
    std::size_t offset = 0;
    for (const auto& record : snapshot) {
        for (const unsigned char byte : record) {
            bytes[offset++] = byte;
        }
    }
    // While the read end is open the write cannot fail for want of a reader, and what is
    // written stays in the pipe after it closes.
    const suite::UniqueFd read_fd = open_read_end();
    if (read_fd) {
        take_back_unread(read_fd.get());
    }
    // Far below PIPE_BUF, so the write is whole or not at all, and after taking back the
    // unread records the pipe has room: a reader can never see part of a snapshot. A write
    // that fails all the same is ignored on purpose: it fails for want of a reader, and
    // `refill` puts the state in for the next one.
    for (;;) {
        const ssize_t written = ::write(write_fd_.get(), bytes.data(), bytes.size());
        if (written >= 0 || errno != EINTR) {
            break;
        }
    }
    last_sent_ = state;
    last_time_ms_ = time_ms;
    return snapshot;
}

std::vector<unsigned char> StickFifo::publish_step(const PadState& rest, const PadState& pushed,
                                                   std::uint32_t time_ms) {
    if (!reader_present()) {
        return {};
    }
    std::vector<unsigned char> bytes;
    bytes.reserve((StepPulse::pushed_snapshots + 1) * sizeof(Snapshot));
    const auto append = [&](const PadState& state) {
        for (const auto& record : encode_snapshot(state, time_ms, false)) {
            bytes.insert(bytes.end(), record.begin(), record.end());
        }
    };
    for (std::size_t snapshot = 0; snapshot < StepPulse::pushed_snapshots; ++snapshot) {
        append(pushed);
    }
    append(rest);
    const suite::UniqueFd read_fd = open_read_end();
    if (read_fd) {
        take_back_unread(read_fd.get());
    }
    // Past PIPE_BUF, but into a pipe emptied just now, far larger than this, and joypad
    // is its only writer: the kernel copies it whole. What a write leaves over (a reader
    // that left meanwhile) is dropped, as a snapshot that finds no reader is.
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        const ssize_t written =
            ::write(write_fd_.get(), bytes.data() + offset, bytes.size() - offset);
        if (written > 0) {
            offset += static_cast<std::size_t>(written);
        } else if (written >= 0 || errno != EINTR) {
            break;
        }
    }
    last_sent_ = rest;
    last_time_ms_ = time_ms;
    return bytes;
}

bool StickFifo::send(std::span<const unsigned char> records) {
    last_sent_.reset();
    std::size_t offset = 0;
    while (offset < records.size()) {
        const ssize_t written =
            ::write(write_fd_.get(), records.data() + offset, records.size() - offset);
        if (written > 0) {
            offset += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno == EAGAIN) {
            // The reader is behind by a whole pipe; wait for it to take some.
            pollfd writable{.fd = write_fd_.get(), .events = POLLOUT, .revents = 0};
            if (::poll(&writable, 1, -1) >= 0 && (writable.revents & POLLERR) == 0) {
                continue;
            }
        }
        return false;
    }
    if (records.size() >= event_record_bytes) {
        std::memcpy(&last_time_ms_, records.data() + records.size() - event_record_bytes,
                    sizeof last_time_ms_);
    }
    return true;
}

void StickFifo::centre_after_unread() {
    std::vector<unsigned char> bytes;
    for (const auto& record : encode_snapshot(PadState{}, last_time_ms_, false)) {
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    if (!reader_present() || !send(bytes)) {
        centre();
        return;
    }
    last_sent_ = PadState{};
}

void StickFifo::last_words() {
    if (last_words_armed == 0) {
        return;
    }
    last_words_armed = 0;
    // No read end is opened here: with a reader the pipe has room for one snapshot
    // (it never holds more than one unread), without one there is nobody to tell. A raw
    // write, not write_all: on a full pipe that would wait for a reader inside a handler.
    [[maybe_unused]] const ssize_t written =
        ::write(last_words_state.write_fd, last_words_state.centred.data(),
                last_words_state.centred.size());
    // Only the FIFO this joypad made, if the path still names it (lstat is safe here).
    struct stat at_path {};
    if (last_words_state.made_path[0] != '\0' &&
        ::lstat(last_words_state.made_path.data(), &at_path) == 0 &&
        at_path.st_dev == last_words_state.made_device &&
        at_path.st_ino == last_words_state.made_inode) {
        ::unlink(last_words_state.made_path.data());
    }
}

bool StickFifo::refill(const PadState& state, std::uint32_t time_ms) {
    if (reader_present() || unread()) {
        return false;
    }
    publish(state, time_ms, true);
    return true;
}

bool StickFifo::unread() const {
    int pending_bytes = 0;
    return ::ioctl(write_fd_.get(), FIONREAD, &pending_bytes) == 0 && pending_bytes > 0;
}

bool StickFifo::reader_present() const {
    pollfd end{.fd = write_fd_.get(), .events = 0, .revents = 0};
    return ::poll(&end, 1, 0) >= 0 && (end.revents & POLLERR) == 0;
}

void StickFifo::drain_watch() const {
    if (!watch_fd_) {
        return;
    }
    alignas(inotify_event) std::array<char, 4096> events{};
    for (;;) {
        const ssize_t length = ::read(watch_fd_.get(), events.data(), events.size());
        if (length > 0 || (length < 0 && errno == EINTR)) {
            continue;
        }
        return;
    }
}

suite::UniqueFd StickFifo::open_read_end() const {
    return open_other_end(write_fd_.get(), path_, O_RDONLY);
}

void StickFifo::take_back_unread(int read_fd) {
    // A whole number of records at a time, so that a reader reading alongside in
    // multiples of records stays aligned with them.
    std::array<unsigned char, 64 * event_record_bytes> discard{};
    for (;;) {
        const ssize_t taken = ::read(read_fd, discard.data(), discard.size());
        if (taken > 0 || (taken < 0 && errno == EINTR)) {
            continue;
        }
        return;  // EAGAIN: empty
    }
}

}  // namespace joypad
