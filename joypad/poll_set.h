// What joypad's key loop waits for and until when, and what each descriptor the wait
// found ready is taken by, apart from the poll itself so that both can be tried in memory.
#pragma once

#include <array>
#include <chrono>
#include <optional>

#include <poll.h>

namespace joypad {

// How often joypad looks whether a reader came when inotify cannot tell it.
inline constexpr std::chrono::milliseconds refresh_interval{250};

// The descriptors the loop may wait on; -1 for one there is not.
struct PollSources {
    int keys = -1;
    // inotify on the FIFO's folder, for the next reader coming.
    int reader_watch = -1;
    // The terminal session's wake-up pipe, written by its signal handlers.
    int wake = -1;
    // The FIFO's write end, which reports the moment the last reader leaves.
    int fifo_write = -1;
};

struct PollSet {
    static constexpr std::size_t keys = 0;
    static constexpr std::size_t reader_coming = 1;
    static constexpr std::size_t wake = 2;
    static constexpr std::size_t reader_leaving = 3;
    std::array<pollfd, 4> watched{};
    // -1: until something is ready.
    int timeout_ms = -1;
};

// `reading` whether anyone has the FIFO open for reading, `next_release` when the
// controls let go of a button or a push next, `now` the loop's time.
PollSet poll_set(const PollSources& sources, bool reading,
                 std::optional<std::chrono::milliseconds> next_release,
                 std::chrono::milliseconds now);

// What the ready descriptors are taken by.
class PollTakers {
  public:
    virtual ~PollTakers() = default;
    // The ending signal the session noted, 0 for none.
    virtual int noted_signal() const = 0;
    virtual void drain_wake() = 0;
    virtual std::chrono::milliseconds now() const = 0;
    virtual void drain_reader_watch() = 0;
    // False when joypad is to end.
    virtual bool take_keys(std::chrono::milliseconds now) = 0;

  protected:
    PollTakers() = default;
    PollTakers(const PollTakers&) = default;
    PollTakers& operator=(const PollTakers&) = default;
};

struct Dispatched {
    // The time after the poll, or nothing when joypad is to end.
    std::optional<std::chrono::milliseconds> after;
    // The signal joypad is to end by once it cleaned up, 0 for none.
    int ending_signal = 0;
};

// Takes what the poll (which gave `ready`) found: a noted signal first, then the wake-up,
// the reader watch and the keys.
Dispatched dispatch(int ready, const PollSet& set, PollTakers& takers);

}  // namespace joypad
