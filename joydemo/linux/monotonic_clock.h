// The real clock: monotonic time since the program started, and sleeps that end early
// when a key is typed or a signal wants the screen redrawn.
#pragma once

#include <chrono>
#include <vector>

#include "joydemo/facilities/devices.h"
#include "joydemo/linux/wake_source.h"

namespace joydemo {

class MonotonicClock final : public Clock {
  public:
    MonotonicClock();

    void add_wake_source(WakeSource& source) { sources_.push_back(&source); }

    std::chrono::nanoseconds now() override;
    void wait_until(std::chrono::nanoseconds deadline) override;

  private:
    static std::chrono::nanoseconds system_now();

    std::chrono::nanoseconds start_{0};
    std::vector<WakeSource*> sources_;
};

}  // namespace joydemo
