/*
 * Turns the loop's state into arguments for one poll, then hands on what that poll found. The
 * caller polls between the two functions and gives dispatch the same set, whose revents it reads.
 * Neither keeps state; the takers do the reading.
 */
#include "joypad/poll_set.h"

#include <algorithm>

namespace joypad {

using std::chrono::milliseconds;

PollSet poll_set(const PollSources& sources, bool reading, std::optional<milliseconds> next_release,
                 milliseconds now) {
    std::optional<milliseconds> wake;
    if (sources.reader_watch < 0 && !reading) {
        wake = now + refresh_interval;
    }
    if (next_release) {
        wake = wake ? std::min(*wake, *next_release) : *next_release;
    }
    // Deadlines are points on the loop's clock, while poll takes a span: 1040 at 1000 gives 40. An
    // overdue one is raised to 0, since a negative timeout would wait without end.
    const int timeout_ms =
        wake ? static_cast<int>(std::max(*wake - now, milliseconds{0}).count()) : -1;
    // While someone reads, the write end reports the moment the last reader leaves;
    // while nobody does, inotify reports the next one coming.
    return PollSet{
        .watched = {pollfd{.fd = sources.keys, .events = POLLIN, .revents = 0},
                    pollfd{.fd = sources.reader_watch, .events = POLLIN, .revents = 0},
                    pollfd{.fd = sources.wake, .events = POLLIN, .revents = 0},
                    pollfd{.fd = reading ? sources.fifo_write : -1, .events = 0, .revents = 0}},
        .timeout_ms = timeout_ms};
}

Dispatched dispatch(int ready, const PollSet& set, PollTakers& takers) {
    // Asked whatever `ready` is, because a signal can cut the poll short with -1.
    if (const int noted = takers.noted_signal(); noted != 0) {
        return {.after = std::nullopt, .ending_signal = noted};
    }
    if (ready > 0 && set.watched[PollSet::wake].revents != 0) {
        takers.drain_wake();
    }
    const milliseconds now = takers.now();
    if (ready > 0 && set.watched[PollSet::reader_coming].revents != 0) {
        takers.drain_reader_watch();
    }
    if (ready > 0 && set.watched[PollSet::keys].revents != 0 && !takers.take_keys(now)) {
        return {.after = std::nullopt, .ending_signal = 0};
    }
    return {.after = now, .ending_signal = 0};
}

}  // namespace joypad
