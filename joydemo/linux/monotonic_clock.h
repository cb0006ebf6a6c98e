// The real clock: monotonic time since the program started, and sleeps that end early
// when a key is typed or a signal wants the screen redrawn.
#pragma once

#include <chrono>
#include <ctime>
#include <vector>

#include "joydemo/facilities/devices.h"
#include "joydemo/facilities/wake_source.h"

namespace joydemo {

class MonotonicClock final : public Clock {
  public:
    MonotonicClock();

    void add_wake_source(WakeSource& source, QuietWatchListener* listener = nullptr) {
        sources_.push_back(Source{&source, listener});
    }

    std::chrono::nanoseconds now() override;
    void wait_until(std::chrono::nanoseconds deadline, std::chrono::nanoseconds now) override;
    void look_without_waiting() override;

  private:
    static std::chrono::nanoseconds system_now();
    // One poll of the sources for at most `timeout`, and what it found passed on.
    void watch(const timespec& timeout);

    struct Source {
        WakeSource* wake = nullptr;
        QuietWatchListener* listener = nullptr;
    };

    std::chrono::nanoseconds start_{0};
    std::vector<Source> sources_;
};

}  // namespace joydemo
