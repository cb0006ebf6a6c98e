// What joydemo and joypad both count on about a stick's records in a FIFO.
#pragma once

#include <cstddef>

namespace suite {

// The most records joydemo takes from its stick in one sample: far more than a stick
// sends between two samples, few enough that a device that never runs dry costs no more
// than a busy stick. joypad lays out its single steps by it.
inline constexpr std::size_t stick_records_per_sample = 256;

}  // namespace suite
