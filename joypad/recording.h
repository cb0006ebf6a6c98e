// Recordings of a stick: nothing but struct js_event records one after the other, as
// `cat /dev/input/js0 > session.js` writes them on any Linux machine, and as
// `joypad --record` writes what it sends.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <sys/types.h>

#include "common/unique_fd.h"
#include "joypad/stick_event.h"

namespace joypad {

// Records that fall due at one moment, sent in one write so that a reader sees a corner
// (X and Y together) as one move.
struct RecordBatch {
    // From the first record of the recording.
    std::chrono::milliseconds due{};
    std::size_t first_byte = 0;
    std::size_t byte_count = 0;
};

// A checked recording, kept as its bytes alone: its batches are found as a replay
// walks them (BatchCursor), so that it takes no more memory than the file.
struct Recording {
    std::vector<unsigned char> bytes;
    std::span<const unsigned char> records(const RecordBatch& batch) const {
        return std::span(bytes).subspan(batch.first_byte, batch.byte_count);
    }
};

// The batches of a checked recording in order, each found from its records' times.
class BatchCursor {
  public:
    explicit BatchCursor(const Recording& recording) : bytes_(recording.bytes) {}
    // The next batch, or nothing after the last.
    std::optional<RecordBatch> next();

  private:
    std::span<const unsigned char> bytes_;
    std::size_t offset_ = 0;
    std::uint32_t previous_time_ = 0;
    std::uint64_t elapsed_ms_ = 0;
};

struct RecordingFault {
    // Where the first record that cannot be sent begins; nothing from there on is sent.
    std::size_t offset = 0;
    std::string what;
};

// Whole records of a known kind, with times that never run backwards. The kernel's time
// stamp is a free-running 32-bit millisecond counter, so a step from near 2^32 to near 0
// is the counter wrapping (every 49.7 days), not time running backwards.
std::variant<Recording, RecordingFault> parse_recording(std::vector<unsigned char> bytes);

// A recording this long is no session of a person's (8 million records); larger files
// are refused rather than read into memory.
inline constexpr std::size_t recording_byte_limit = 64 * 1024 * 1024;

// Reads and checks the file; throws std::runtime_error with a message naming the file
// and, for a broken one, the offset of the fault.
Recording load_recording(const std::string& path);

// The file that --record writes: made anew with mode 0600 (less the umask), or an existing
// one emptied only when it passes the stick file rule (common/stick_file_rule.h: the
// user's own or root's, nobody else may write into it), judged on the opened descriptor;
// never through a symbolic link, and a regular file: opening never waits (as it would for
// a FIFO's reader). A file it made and into which nothing was recorded (joypad failed
// before the first write, or the first write failed) is removed again.
class RecordingWriter {
  public:
    // Throws std::system_error when the file cannot be made, std::runtime_error when the
    // path names a link, something else than a regular file or a file that fails the
    // rule; such a file is left as it was.
    explicit RecordingWriter(const std::string& path);
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    // Throws std::system_error when the write fails, so that a recording is never
    // silently cut short.
    void write(std::span<const unsigned char> records);

  private:
    std::string path_;
    suite::UniqueFd fd_;
    bool created_ = false;
    bool recorded_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace joypad
