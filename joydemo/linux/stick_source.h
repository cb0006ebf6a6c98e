// One kind of device that the joystick is read from, behind one small interface: a js
// node (js_node_source.h), a FIFO or file of js records (stick_file_source.h) or an event
// device (event_device_source.h). A source reads what its device gives into the game
// port state and says how it ended; what a joystick does about a lost device (the
// buttons up, the path opened again) is LinuxJoystick's, once for every kind.
#pragma once

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>

#include <unistd.h>

#include "common/stick_records.h"
#include "joydemo/facilities/devices.h"
#include "joydemo/linux/device_opening.h"
#include "joydemo/linux/evdev_decoder.h"
#include "joydemo/linux/event_device_ioctl.h"
#include "joydemo/linux/js_event_decoder.h"

namespace joydemo {

// What reading a source for one sample gave.
struct SourceRead {
    // How the device was lost, where it was.
    enum class Loss {
        none,
        followed,      // the source itself looks for the device to come back
        reopen_later,  // the path is to be opened again after a while
        reopen_now,    // the path is to be opened again at once (a FIFO's writer left)
    };
    // Everything there was taken: a wait that watches the descriptor will say when more
    // comes, so that the next sample need not ask.
    bool drained = false;
    // It stopped at the bound of a sample with more to come: the device is not to be
    // watched until the next sample, or it would keep the clock from sleeping.
    bool flooded = false;
    // It completed not even a record before it ran dry: woken for nothing, as a device that
    // says it is readable and then gives nothing (or a byte at a time) keeps doing.
    bool fruitless = false;
    // Records came, or the device came back: a stick in motion, whose next records come
    // within a sample, so that watching for them would only wake the program once more.
    bool news = false;
    Loss loss = Loss::none;
};

class StickSource {
  public:
    virtual ~StickSource() = default;
    // The node or file read now, or the one last read while the device is away.
    virtual const std::string& path() const = 0;
    // Readable when there is news: records, or, while the device is away, a change where
    // it may come back. -1 for nothing to watch.
    virtual int wake_fd() const = 0;
    // Takes what came, at most one sample's worth, into `state`; while the device is away,
    // looks whether it is back.
    virtual SourceRead read(JoystickState& state) = 0;
    // When it must be read again even without a wake; nanoseconds::max() where only a
    // wake brings news.
    virtual std::chrono::nanoseconds next_look() const { return std::chrono::nanoseconds::max(); }
};

// How often a path is looked at where nothing would say that it changed: a stick missing
// or unplugged, a FIFO waiting for its writer, a folder that cannot be watched.
inline constexpr std::chrono::milliseconds look_again_interval{500};

// A device that never runs dry (/dev/zero, a flooding writer) costs no more a sample than
// a busy joystick: one sample reads at most this many records...
inline constexpr std::size_t records_per_sample = suite::stick_records_per_sample;
// ...in at most this many reads, so that reads that come back short (a writer that sends
// a byte at a time) do not stretch a sample either.
inline constexpr int most_reads_per_sample = 16;

// How one sample's reading of a descriptor ended.
enum class ReadEnd {
    drained,  // it gave all it had: EAGAIN, or (`short_read_drains`) a read came back short
    flooded,  // the bound was reached first
    ended,    // a read gave 0 bytes: no writer, the end of a file, a device gone
    failed,   // a read failed otherwise (`error` says how): a device unplugged
};

struct SampleBytes {
    ReadEnd end = ReadEnd::drained;
    std::size_t records = 0;  // the records the feed completed
    int error = 0;            // errno of a failed read
};

// Reads `fd` for one sample, in records of `record_size` bytes, and gives what came to
// `feed` (a string_view a read), which says how many records that completed. A FIFO or a device
// gives what it holds, so a read that gives less is the end of what is there; a regular file may
// give less and still hold more, so for it `short_read_drains` is false.
template <typename Feed>
SampleBytes read_one_sample(int fd, std::size_t record_size, bool short_read_drains, Feed&& feed) {
    // A buffer of whole records of either kind keeps a read from splitting one that the
    // writer sent whole. Left unfilled: only what a read gave is looked at, and a stick in
    // motion is read every sample, mostly to be told EAGAIN.
    std::array<char, 64 * std::lcm(JsEventDecoder::record_size, EvdevDecoder::record_size)> bytes;
    std::size_t bytes_left = records_per_sample * record_size;
    SampleBytes read;
    for (int read_count = 0;; ++read_count) {
        if (bytes_left == 0 || read_count == most_reads_per_sample) {
            read.end = ReadEnd::flooded;
            return read;
        }
        const std::size_t asked = std::min(bytes.size(), bytes_left);
        const ssize_t count = ::read(fd, bytes.data(), asked);
        if (count > 0) {
            const auto length = static_cast<std::size_t>(count);
            read.records += feed(std::string_view(bytes.data(), length));
            bytes_left -= length;
            // What comes in meanwhile, or a writer that goes, wakes the clock's wait and
            // is read next sample; asking again now would only be told EAGAIN.
            if (length < asked && short_read_drains) {
                read.end = ReadEnd::drained;
                return read;
            }
            continue;
        }
        const int error = count < 0 ? errno : 0;
        if (error == EINTR) {
            continue;
        }
        if (error == EAGAIN) {
            read.end = ReadEnd::drained;
            return read;
        }
        read.end = count == 0 ? ReadEnd::ended : ReadEnd::failed;
        read.error = error;
        return read;
    }
}

// What a sample's reading that ended so gives, for a source whose device a read's end or
// failure loses as `on_end` and `on_failure` say.
constexpr SourceRead sample_read(const SampleBytes& bytes, SourceRead::Loss on_end,
                                 SourceRead::Loss on_failure) {
    SourceRead read;
    read.drained = bytes.end == ReadEnd::drained;
    read.flooded = bytes.end == ReadEnd::flooded;
    read.fruitless = read.drained && bytes.records == 0;
    read.news = bytes.records > 0;
    if (bytes.end == ReadEnd::ended) {
        read.loss = on_end;
    } else if (bytes.end == ReadEnd::failed) {
        read.loss = on_failure;
    }
    return read;
}

// The source for what opened at `path` (a joystick search's find, or the path opened
// again): an event device when it answers as one, and then only when it is a joystick
// (else null, and the descriptor closed); a FIFO or file of js records; else a js node.
// An event device's state is taken into `state` at once. `writer_left`: the path was
// opened again because a FIFO's writer left, so a FIFO found there waits for one.
std::unique_ptr<StickSource> open_stick_source(const std::string& path, OpenRule rule,
                                               OpenedDevice opened, Clock& clock,
                                               EventDeviceProbe& probe, JoystickState& state,
                                               bool writer_left);

}  // namespace joydemo
