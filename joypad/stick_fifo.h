// The FIFO through which joydemo reads the virtual joystick as if it were a device.
//
// A reader may come and go at any time, and one that has just opened the device samples
// it at once, so the state must already be waiting in the FIFO when it opens. The FIFO
// is therefore held open for reading and writing: opening never waits for a reader,
// writing never fails for want of one (no SIGPIPE, no EPIPE), and whatever a reader
// leaves unread stays in the pipe for the next one. Every publication first takes back
// what nobody read and then writes the whole state, so the pipe holds at most one
// snapshot, can never fill up, and a reader that opens at any time finds the current
// state as its first records.
//
// A reader that drains the pipe leaves it empty, and another could open it in that gap
// (joydemo run again straight away) and find no state. So joypad watches the FIFO with
// inotify and puts the state back the moment a reader closes it; that also tells how many
// readers have it open.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "joypad/pad_state.h"

namespace joypad {

class StickFifo {
  public:
    // Creates the FIFO at `path` unless one is there already, and opens it. Throws
    // std::system_error when the path is taken by something else or cannot be opened.
    explicit StickFifo(std::string path);
    ~StickFifo();
    StickFifo(const StickFifo&) = delete;
    StickFifo& operator=(const StickFifo&) = delete;

    const std::string& path() const { return path_; }

    // Puts `state` in the pipe in place of anything unread. `initial` marks the records
    // as the state found on opening the device.
    void publish(const PadState& state, std::uint32_t time_ms, bool initial);
    // True while a snapshot waits in the pipe, that is, nobody read the last one.
    bool unread() const;

    // Readable when others open or close the FIFO (for poll); -1 without inotify.
    int watch_fd() const { return watch_fd_; }
    // Takes note of readers that came or went, and when one went, puts `state` back for
    // the next. Does not wait.
    void watch_readers(const PadState& state, std::uint32_t time_ms);
    // How many others have the FIFO open, when inotify can tell.
    std::optional<int> readers() const;

  private:
    void take_back_unread();

    std::string path_;
    bool created_ = false;
    int fd_ = -1;
    int watch_fd_ = -1;
    int readers_ = 0;
};

}  // namespace joypad
