// A speaker that remembers every tone it was asked for, with the time it started.
#pragma once

#include <chrono>
#include <vector>

#include "joydemo/facilities/devices.h"
#include "joydemo/testing/manual_clock.h"

namespace joydemo::testing {

struct Tone {
    std::chrono::nanoseconds start{0};
    int frequency_hz = 0;
    std::chrono::milliseconds duration{0};
};

class RecordingSpeaker final : public Speaker {
  public:
    explicit RecordingSpeaker(const ManualClock& clock) : clock_(clock) {}

    void sound(int frequency_hz, std::chrono::milliseconds duration) override {
        tones_.push_back(Tone{clock_.current(), frequency_hz, duration});
    }

    const std::vector<Tone>& tones() const { return tones_; }

  private:
    const ManualClock& clock_;
    std::vector<Tone> tones_;
};

}  // namespace joydemo::testing
