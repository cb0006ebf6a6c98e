// A clock that only moves when the program waits: `wait_until` jumps to the deadline at
// once, so a test runs minutes of the program's time in microseconds and always the same
// way.
#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>

#include "joydemo/facilities/devices.h"

namespace joydemo::testing {

// The program went on waiting past the test's time limit: it waits for something that the
// test never gives (a press, a key).
struct ClockLimitReached : std::runtime_error {
    ClockLimitReached() : std::runtime_error("the program waited past the test's time limit") {}
};

// The program asked for the time, a key or a sample very often without any time passing:
// it spins in a busy loop that never sleeps and would never end in a test.
struct ClockStalled : std::runtime_error {
    ClockStalled() : std::runtime_error("the program spins without ever letting time pass") {}
};

class ManualClock final : public Clock {
  public:
    explicit ManualClock(std::chrono::nanoseconds limit = std::chrono::minutes{2})
        : limit_(limit) {}

    std::chrono::nanoseconds now() override;
    // Jumps to `deadline` from its own time: the one the program gives is what it read.
    void wait_until(std::chrono::nanoseconds deadline, std::chrono::nanoseconds now) override;

    // The time without counting as a question of the program (for the other fakes).
    std::chrono::nanoseconds current() const { return now_; }
    // Time that passes outside the program's waits, as it does while a program works.
    void advance_to(std::chrono::nanoseconds time);
    // The program's calls of `wait_until`, whether or not time passed in them.
    std::int64_t waits() const { return waits_; }
    // Counts one question of the program that does not let time pass.
    void note_poll();

  private:
    static constexpr std::int64_t most_polls_without_time_passing = 1'000'000;

    std::chrono::nanoseconds now_{0};
    std::chrono::nanoseconds limit_;
    std::int64_t polls_since_time_passed_ = 0;
    std::int64_t waits_ = 0;
};

}  // namespace joydemo::testing
