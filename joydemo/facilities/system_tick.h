// The PC's system clock tick: the timer chip's 1193182 Hz input divided by 65536, about
// 18.2065 ticks a second, counted from the start of the program's clock.
#pragma once

#include <chrono>
#include <cstdint>

namespace joydemo::system_tick {

inline constexpr std::int64_t timer_input_hz = 1193182;
inline constexpr std::int64_t timer_counts_per_tick = 65536;

namespace detail {
// Nanoseconds times the timer rate outgrow 64 bits after about two hours of running.
__extension__ using Wide = __int128;
inline constexpr Wide nanoseconds_per_second = 1'000'000'000;
}  // namespace detail

// The number of the last tick that began at or before `time`.
constexpr std::int64_t tick_at(std::chrono::nanoseconds time) {
    const detail::Wide scaled = static_cast<detail::Wide>(time.count()) * timer_input_hz;
    return static_cast<std::int64_t>(scaled /
                                     (detail::nanoseconds_per_second * timer_counts_per_tick));
}

// When tick `tick` begins: the first nanosecond at which `tick_at` gives it.
constexpr std::chrono::nanoseconds tick_start(std::int64_t tick) {
    const detail::Wide scaled =
        static_cast<detail::Wide>(tick) * timer_counts_per_tick * detail::nanoseconds_per_second;
    const detail::Wide rounded_up = (scaled + timer_input_hz - 1) / timer_input_hz;
    return std::chrono::nanoseconds{static_cast<std::int64_t>(rounded_up)};
}

}  // namespace joydemo::system_tick
