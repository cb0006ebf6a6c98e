#include "joypad/recording.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/stick_file_rule.h"

namespace joypad {
namespace {

// Copied out, not cast, because a byte buffer promises no alignment for js_event. The span must
// hold at least sizeof(js_event) bytes.
std::uint32_t time_of(std::span<const unsigned char> record) {
    js_event event{};
    std::memcpy(&event, record.data(), sizeof event);
    return event.time;
}

std::uint8_t type_of(std::span<const unsigned char> record) {
    js_event event{};
    std::memcpy(&event, record.data(), sizeof event);
    return event.type;
}

// Milliseconds from the record before. Unsigned arithmetic wraps as the counter does; a
// step of more than half its range can only be a step back.
std::uint32_t step_between(std::uint32_t previous_time, std::uint32_t time) {
    // Across a wrap, from 4294967290 to 10, this gives 16.
    return time - previous_time;
}
// A step back from 500 to 499 comes out as 4294967295, far over this limit of 2147483647.
constexpr std::uint32_t longest_step = UINT32_MAX / 2;

// The init flag is masked off first, since the kernel sets it on the records that give a device's
// state at opening: 0x81 passes as a button, while 0x80 alone leaves 0 and is refused.
bool known_type(std::uint8_t type) {
    const auto kind = static_cast<std::uint8_t>(type & ~JS_EVENT_INIT);
    return kind == JS_EVENT_BUTTON || kind == JS_EVENT_AXIS;
}

}  // namespace

std::variant<Recording, RecordingFault> parse_recording(std::vector<unsigned char> bytes) {
    if (bytes.empty()) {
        return RecordingFault{0, "holds no records"};
    }
    // The part that divides into full records: of 20 bytes with 8-byte records, 16. The loop stays
    // within it, so no read runs past the end.
    const std::size_t whole = bytes.size() - bytes.size() % event_record_bytes;
    std::uint32_t previous_time = 0;
    for (std::size_t offset = 0; offset < whole; offset += event_record_bytes) {
        const auto record = std::span(bytes).subspan(offset, event_record_bytes);
        if (!known_type(type_of(record))) {
            return RecordingFault{
                offset, "is no joystick record (type " + std::to_string(type_of(record)) + ")"};
        }
        const std::uint32_t time = time_of(record);
        // The first record is measured against itself, a step of 0, so a recording may start at
        // any counter value.
        if (offset == 0) {
            previous_time = time;
        }
        if (step_between(previous_time, time) > longest_step) {
            return RecordingFault{offset, "runs back in time (" + std::to_string(time) +
                                              " ms after " + std::to_string(previous_time) +
                                              " ms)"};
        }
        previous_time = time;
    }
    // Reported only after the loop, so that a bad record further up is named first and the offset
    // is that of the earliest fault.
    if (whole != bytes.size()) {
        return RecordingFault{whole, "ends in part of a record (" +
                                         std::to_string(bytes.size() - whole) + " of " +
                                         std::to_string(event_record_bytes) + " bytes)"};
    }
    return Recording{.bytes = std::move(bytes)};
}

std::optional<RecordBatch> BatchCursor::next() {
    if (offset_ + event_record_bytes > bytes_.size()) {
        return std::nullopt;
    }
    const auto time_at = [&](std::size_t offset) {
        return time_of(bytes_.subspan(offset, event_record_bytes));
    };
    const std::uint32_t first_time = time_at(offset_);
    // Makes the first batch due at 0, whatever the counter stood at when the recording began.
    if (offset_ == 0) {
        previous_time_ = first_time;
    }
    // The sum has 64 bits, so due times keep growing where the 32-bit counter starts again from 0.
    elapsed_ms_ += step_between(previous_time_, first_time);
    previous_time_ = first_time;
    // With 8-byte records at 100, 100 and 120 ms, the first call gives due 0, first byte 0 and 16
    // bytes; the second gives due 20, first byte 16 and 8 bytes.
    RecordBatch batch{.due = std::chrono::milliseconds{static_cast<std::int64_t>(elapsed_ms_)},
                      .first_byte = offset_,
                      .byte_count = 0};
    // The records of one moment: those with the very time of the first.
    while (offset_ + event_record_bytes <= bytes_.size() && time_at(offset_) == first_time) {
        batch.byte_count += event_record_bytes;
        offset_ += event_record_bytes;
    }
    return batch;
}

Recording load_recording(const std::string& path) {
    const suite::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        throw std::runtime_error("cannot open the recording " + path + ": " + std::strerror(errno));
    }
    std::vector<unsigned char> bytes;
    // Room for the whole file at once: growing by doubling would hold up to three times
    // its size for a moment.
    struct stat status {};
    if (::fstat(fd.get(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
        static_cast<std::uint64_t>(status.st_size) <= recording_byte_limit) {
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    }
    std::array<unsigned char, 65536> chunk{};
    for (;;) {
        const ssize_t count = ::read(fd.get(), chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            const int error = errno;
            throw std::runtime_error("cannot read the recording " + path + ": " +
                                     std::strerror(error));
        }
        if (count == 0) {
            break;
        }
        if (bytes.size() + static_cast<std::size_t>(count) > recording_byte_limit) {
            throw std::runtime_error("the recording " + path + " is longer than " +
                                     std::to_string(recording_byte_limit) + " bytes");
        }
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
    }
    auto parsed = parse_recording(std::move(bytes));
    if (const auto* fault = std::get_if<RecordingFault>(&parsed)) {
        throw std::runtime_error("the recording " + path + " at offset " +
                                 std::to_string(fault->offset) + " " + fault->what +
                                 "; nothing was sent");
    }
    return std::get<Recording>(std::move(parsed));
}

namespace {

// Every open of the recording: never through a link at the path, never as a terminal.
// Without O_NONBLOCK a FIFO at the path would hold joypad in open until someone read it,
// before it could clean up after a signal; a FIFO nobody reads says ENXIO, which no
// regular file does. On a regular file the flag changes nothing.
constexpr int recording_flags = O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

// How often the open tries again when the path comes and goes under it, before it gives up.
constexpr int most_opening_attempts = 8;

// What makes a file found at the path unfit to be written over, or nothing. A recording is
// replayed as the stick: whoever else may write into it could move the stick of the next
// replay, and one of another user's is no file of this one to empty.
std::optional<std::string> unfit_recording(const struct stat& found, const std::string& path) {
    if (!S_ISREG(found.st_mode)) {
        return path + " is not a regular file; --record writes only into one";
    }
    switch (suite::stick_file_fault(found, ::geteuid())) {
        case suite::StickFileFault::none:
            return std::nullopt;
        case suite::StickFileFault::foreign_owner:
            return path + " is a file of another user; --record writes only into one of your own";
        case suite::StickFileFault::writable_by_others:
            return path + " is a file that others may write to (chmod go-w " + path +
                   ", or remove it); --record writes only into one nobody else may";
    }
    return std::nullopt;
}

[[noreturn]] void fail_to_write(int error, const std::string& path) {
    throw std::system_error(error, std::generic_category(), "cannot write " + path);
}

}  // namespace

RecordingWriter::RecordingWriter(const std::string& path) : path_(path) {
    const std::string not_regular = path + " is not a regular file; --record writes only into one";
    for (int attempt = 0; attempt < most_opening_attempts && !fd_; ++attempt) {
        // Made anew where nothing is: with O_EXCL nothing else can be at the path, not even
        // a link, and the file is the user's alone (the recording holds what was typed).
        fd_.reset(::open(path.c_str(), recording_flags | O_CREAT | O_EXCL, 0600));
        if (fd_) {
            created_ = true;
            break;
        }
        if (errno != EEXIST) {
            fail_to_write(errno, path);
        }
        // Something is there already: opened as it is, judged on the open descriptor (the
        // path may be swapped meanwhile), and emptied only once it passed.
        fd_.reset(::open(path.c_str(), recording_flags));
        if (!fd_ && errno == ELOOP) {
            throw std::runtime_error(path +
                                     " is a symbolic link; --record writes only into a file "
                                     "at that path itself");
        }
        if (!fd_ && errno == ENXIO) {
            throw std::runtime_error(not_regular);
        }
        if (!fd_ && errno != ENOENT) {
            fail_to_write(errno, path);
        }
        // ENOENT: gone again before it could be opened; the next attempt makes it.
    }
    if (!fd_) {
        throw std::runtime_error(path + " kept changing while it was opened");
    }
    struct stat opened {};
    if (::fstat(fd_.get(), &opened) != 0) {
        fail_to_write(errno, path);
    }
    device_ = opened.st_dev;
    inode_ = opened.st_ino;
    // A device or a FIFO with a reader would take the records with nobody to keep them,
    // or block a write; a file of another user's, or one others may write to, is not
    // this recording's to empty.
    if (!created_) {
        if (const auto refusal = unfit_recording(opened, path)) {
            throw std::runtime_error(*refusal);
        }
        if (::ftruncate(fd_.get(), 0) != 0) {
            fail_to_write(errno, path);
        }
    }
}

RecordingWriter::~RecordingWriter() {
    // A recording that failed at once holds nothing worth keeping; removed only when this
    // joypad made it and the path still names that very file.
    if (!created_ || recorded_) {
        return;
    }
    struct stat at_path {};
    if (::lstat(path_.c_str(), &at_path) == 0 && at_path.st_dev == device_ &&
        at_path.st_ino == inode_) {
        ::unlink(path_.c_str());
    }
}

void RecordingWriter::write(std::span<const unsigned char> records) {
    std::size_t offset = 0;
    while (offset < records.size()) {
        const ssize_t written =
            ::write(fd_.get(), records.data() + offset, records.size() - offset);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            throw std::system_error(written < 0 ? errno : EIO, std::generic_category(),
                                    "cannot write the recording " + path_);
        }
        offset += static_cast<std::size_t>(written);
    }
    recorded_ = recorded_ || !records.empty();
}

}  // namespace joypad
