/*
 * Moves time only when told to, and ends a run by throwing once it waits past the limit or polls
 * too long without progress.
 */
#include "joydemo/testing/manual_clock.h"

namespace joydemo::testing {

std::chrono::nanoseconds ManualClock::now() {
    note_poll();
    return now_;
}

void ManualClock::wait_until(std::chrono::nanoseconds deadline, std::chrono::nanoseconds /*now*/) {
    ++waits_;
    // A deadline already reached moves nothing, so it counts as a poll.
    if (deadline <= now_) {
        note_poll();
        return;
    }
    if (deadline > limit_) {
        throw ClockLimitReached();
    }
    now_ = deadline;
    polls_since_time_passed_ = 0;
}

void ManualClock::advance_to(std::chrono::nanoseconds time) {
    if (time > now_) {
        now_ = time;
        polls_since_time_passed_ = 0;
    }
}

void ManualClock::note_poll() {
    ++polls_since_time_passed_;
    // The millionth poll still passes; the next one throws.
    if (polls_since_time_passed_ > most_polls_without_time_passing) {
        throw ClockStalled();
    }
}

}  // namespace joydemo::testing
