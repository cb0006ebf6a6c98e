// The FIFO through which joydemo reads the virtual joystick as if it were a device.
//
// A reader may come and go at any time, and one that has just opened the device samples
// it at once, so the state must already be waiting in the FIFO when it opens. The pipe
// keeps what was written into it for as long as anyone holds it open, so joypad holds
// the write end for as long as it runs, and puts the whole state (one snapshot) in it
// whenever the pipe is empty and nobody reads: a reader that opens at any time finds the
// current state as its first records. Every publication first takes back what nobody
// read, so the pipe holds at most one snapshot and can never fill up.
//
// joypad holds no read end of its own. The kernel then tells through the write end
// whether anyone else has the FIFO open for reading (poll reports POLLERR while nobody
// does), which is true for readers that opened before joypad started and for those of
// other users alike. To take back or refill while nobody reads, joypad opens a read end
// for a moment and closes it again. inotify only wakes joypad when someone opens the FIFO.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "common/stick_records.h"
#include "common/unique_fd.h"
#include "joypad/pad_state.h"

namespace joypad {

// A push of the stick that joydemo's figure loop sees in exactly one pass, for a step of
// one cell at any pace. A pass takes a sample (1.1 ms by default), too short for a writer
// to time a push and its release. So both go in at once, laid out by how joydemo reads:
// each sample of the device (LinuxJoystick::sample) takes all records there up to a
// bound of `reader_records_per_sample` and keeps the state of the last one, and a wake
// in between reads nothing. So: one lot of the bound ending pushed, then `rest`. One
// pass's sample takes the lot and sees the push, the next one's the rest.
struct StepPulse {
    // joydemo's bound; a step sent to a reader with another bound still pushes, only not
    // for exactly one pass.
    static constexpr std::size_t reader_records_per_sample = suite::stick_records_per_sample;
    static constexpr std::size_t pushed_snapshots =
        reader_records_per_sample / std::tuple_size_v<Snapshot>;
    static_assert(pushed_snapshots * std::tuple_size_v<Snapshot> == reader_records_per_sample,
                  "the pushed lot must fill the bound exactly");
};

class StickFifo {
  public:
    // Creates the FIFO at `path` with mode 0600 unless one is there already, and opens
    // it. An existing FIFO is used only when it is this user's own (or root's), no
    // symbolic link, and nobody else may write into it (common/stick_file_rule.h);
    // otherwise, and when another joypad is sending on it, throws std::runtime_error with
    // a message that says so (a refusal, without a system error's text), and
    // std::system_error when a call fails. A joypad holds the writer's lock on its write
    // end (common/stick_fifo_locks.h) for as long as it runs; one that is refused leaves the FIFO
    // as it found it.
    explicit StickFifo(std::string path);
    // Sends the centred stick with both buttons up, unless that was the last state sent,
    // so that a reader is never left with a pushed stick; removes the FIFO if it made it
    // and the path still names it.
    ~StickFifo();
    StickFifo(const StickFifo&) = delete;
    StickFifo& operator=(const StickFifo&) = delete;

    const std::string& path() const { return path_; }

    // Puts `state` in the pipe in place of anything unread and gives the records sent.
    // `initial` marks them as the state found on opening the device.
    Snapshot publish(const PadState& state, std::uint32_t time_ms, bool initial);
    // One step: `pushed` for exactly one of joydemo's samples, then `rest`, in place of
    // anything unread (StepPulse); gives the records sent. Sends nothing when nobody
    // reads: a step is for the figure on the screen now, not for a reader yet to come.
    std::vector<unsigned char> publish_step(const PadState& rest, const PadState& pushed,
                                            std::uint32_t time_ms);
    // The stick at rest with both buttons up, as the last word to a reader.
    void centre() { publish(PadState{}, last_time_ms_, false); }
    // The same after whatever the reader has not taken yet, as a replay's last word: centre
    // takes that back, and the end of a burst sent at one moment may still be in the pipe.
    // Waits for room as `send` does; without a reader it is centre.
    void centre_after_unread();
    // Sends whole records as they are, for a replay; the pipe keeps what the reader has
    // not taken yet. False when nobody reads (the records are then dropped).
    [[nodiscard]] bool send(std::span<const unsigned char> records);
    // Puts `state` back as the initial state when the pipe has run empty and nobody reads,
    // as after a reader that took everything and left; true if it did.
    bool refill(const PadState& state, std::uint32_t time_ms);
    // True while something waits in the pipe, that is, nobody read the last snapshot.
    bool unread() const;
    // Whether anyone else has the FIFO open for reading, asked of the kernel.
    bool reader_present() const;

    // For poll: the write end reports POLLERR (asked for or not) once the last reader
    // has gone; only worth watching while one is present.
    int write_fd() const { return write_fd_.get(); }
    // Readable when someone opens, reads or closes the FIFO; -1 without inotify.
    int watch_fd() const { return watch_fd_.get(); }
    // Takes the waiting notices away. Does not wait.
    void drain_watch() const;

    // For a signal handler on a way out that no destructor sees (an abort, a fault):
    // sends the centred stick and removes the FIFO if this joypad made it, with nothing
    // but write and unlink. Knows the StickFifo alive at the time, if any.
    static void last_words();

  private:
    // Opens and locks the FIFO found at the path, or throws.
    void open_found(const struct stat& found);
    // Makes the FIFO, locked, at the path; leaves it unopened when something else came to
    // the path first.
    void create();
    suite::UniqueFd open_read_end() const;
    void take_back_unread(int read_fd);

    std::string path_;
    bool created_ = false;
    suite::UniqueFd write_fd_;
    suite::UniqueFd watch_fd_;
    std::optional<PadState> last_sent_;
    std::uint32_t last_time_ms_ = 0;
};

}  // namespace joypad
