// Recognises the program's loop standing still, so that the facilities can sleep until
// something changes instead of running passes that would only repeat themselves.
//
// A pass runs from one sample of axis 0 to the next. It is active when anything but
// reading happened in it; its reads (what was read and what it gave, in their order) are
// summed up in a hash. Two inactive passes in a row that read the same and ended on the
// same sample are the loop standing still: the next one does the same again until the
// joystick changes. Inline and without allocation: it runs at every read of every pass.
#pragma once

#include <cstdint>
#include <optional>

#include "joydemo/facilities/devices.h"

namespace joydemo {

class IdlePassDetector {
  public:
    // Something other than a read happened in this pass: what the program shows or does
    // may change from it.
    void note_activity() { pass_active_ = true; }

    // A read in this pass: `what` names what was read, `result` is what it gave.
    void note_read(std::uint32_t what, std::int16_t result) {
        // FNV-1a over the reads in their order; 0 stands for a pass without reads.
        constexpr std::uint64_t offset_basis = 14695981039346656037u;
        constexpr std::uint64_t prime = 1099511628211u;
        const std::uint64_t word = (std::uint64_t{what} << 16) | static_cast<std::uint16_t>(result);
        pass_reads_ = ((pass_reads_ == 0 ? offset_basis : pass_reads_) ^ word) * prime;
    }

    // Ends the pass at `sample`, the new sample of axis 0, and starts the next one. True
    // when neither this pass nor the one before it was active, both read the same, and
    // both ended on this sample.
    [[nodiscard]] bool end_pass(const JoystickState& sample) {
        const bool repeats = !pass_active_ && !previous_pass_active_ &&
                             pass_reads_ == previous_pass_reads_ && previous_sample_ == sample;
        previous_sample_ = sample;
        previous_pass_active_ = pass_active_;
        previous_pass_reads_ = pass_reads_;
        pass_active_ = false;
        pass_reads_ = 0;
        return repeats;
    }

  private:
    // The start of the run counts as activity: what comes before the first pass is no
    // repetition of anything.
    std::optional<JoystickState> previous_sample_;
    bool pass_active_ = true;
    bool previous_pass_active_ = true;
    std::uint64_t pass_reads_ = 0;
    std::uint64_t previous_pass_reads_ = 0;
};

}  // namespace joydemo
