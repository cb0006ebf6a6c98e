// The real clock: monotonic time since the program started, and sleeps that end early
// when a key is typed or a signal wants the screen redrawn.
#pragma once

#include <chrono>
#include <vector>

#include "joydemo/facilities/devices.h"
#include "joydemo/linux/wake_source.h"

namespace joydemo {

// A wake source that wants to know whether the last wait watched its descriptor and
// nothing came, so that it can leave out the read that would find nothing either.
class QuietWatchListener {
  public:
    virtual ~QuietWatchListener() = default;
    // After every wait that polled: `quiet` is false where the descriptor was readable
    // or a signal cut the wait short.
    virtual void watched(bool quiet) = 0;
};

class MonotonicClock final : public Clock {
  public:
    MonotonicClock();

    void add_wake_source(WakeSource& source, QuietWatchListener* listener = nullptr) {
        sources_.push_back(Source{&source, listener});
    }

    std::chrono::nanoseconds now() override;
    void wait_until(std::chrono::nanoseconds deadline) override;

  private:
    static std::chrono::nanoseconds system_now();

    struct Source {
        WakeSource* wake = nullptr;
        QuietWatchListener* listener = nullptr;
    };

    std::chrono::nanoseconds start_{0};
    std::vector<Source> sources_;
};

}  // namespace joydemo
