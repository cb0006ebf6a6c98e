// The PC's system clock tick: the timer chip's 1193182 Hz input divided by 65536, about
// 18.2065 ticks a second, counted from the start of the program's clock.
#pragma once

#include <chrono>
#include <cstdint>

namespace joydemo::system_tick {

inline constexpr std::int64_t timer_input_hz = 1193182;
inline constexpr std::int64_t timer_counts_per_tick = 65536;

namespace detail {
// A tick lasts timer_counts_per_tick * 1e9 / timer_input_hz nanoseconds, which in lowest
// terms is period_numerator / period_denominator (the two share only the factor 2):
// period_numerator = 2^24 * 5^9.
inline constexpr std::uint64_t period_denominator = 596'591;
inline constexpr std::uint64_t two_to_24 = std::uint64_t{1} << 24;
inline constexpr std::uint64_t five_to_9 = 1'953'125;
inline constexpr std::uint64_t period_numerator = two_to_24 * five_to_9;
static_assert(period_denominator * 2 == timer_input_hz);
static_assert(period_numerator * 2 == timer_counts_per_tick * 1'000'000'000);

// floor(ns * period_denominator / period_numerator) for every 64-bit ns, without the
// product (which outgrows 64 bits after about nine hours): with ns = q * numerator + r,
// the floor is q * denominator + floor(r * denominator / numerator), and with
// r = r_high * 2^24 + r_low the last term is
// floor((r_high * denominator + floor(r_low * denominator / 2^24)) / 5^9), since
// floor(floor(x / a) / b) = floor(x / (a * b)). Bounds: q < 2^64 / numerator < 562'950,
// so q * denominator < 3.4e11; r_high < 5^9, so r_high * denominator < 1.2e12; r_low <
// 2^24, so r_low * denominator < 1.1e13. Every divisor is a constant, which the compiler
// turns into a multiplication.
constexpr std::uint64_t ticks_in(std::uint64_t ns) {
    const std::uint64_t whole = ns / period_numerator;
    const std::uint64_t rest = ns % period_numerator;
    const std::uint64_t in_units_of_2_to_24 = (rest / two_to_24) * period_denominator +
                                              (rest % two_to_24) * period_denominator / two_to_24;
    return whole * period_denominator + in_units_of_2_to_24 / five_to_9;
}
}  // namespace detail

// The number of the last tick that began at or before `time` (a time before the start
// counts toward zero, as for tick 0).
constexpr std::int64_t tick_at(std::chrono::nanoseconds time) {
    const std::int64_t ns = time.count();
    if (ns >= 0) {
        return static_cast<std::int64_t>(detail::ticks_in(static_cast<std::uint64_t>(ns)));
    }
    // The magnitude in unsigned arithmetic, which holds even that of the lowest value.
    const std::uint64_t magnitude = std::uint64_t{0} - static_cast<std::uint64_t>(ns);
    return -static_cast<std::int64_t>(detail::ticks_in(magnitude));
}

// When tick `tick` begins: the first nanosecond at which `tick_at` gives it; for 0 <= tick
// <= tick_at(nanoseconds::max()). ceil(tick * numerator / denominator) without the
// product: with tick = q * denominator + b it is q * numerator + ceil(b * numerator /
// denominator), and with m = b * 5^9 = m_high * denominator + m_low the last term is
// m_high * 2^24 + ceil(m_low * 2^24 / denominator). Bounds: b < denominator, so m < 1.2e12;
// m_low < denominator, so m_low * 2^24 < 1.1e13; the sum is at most the answer, which
// fits for every tick in range.
constexpr std::chrono::nanoseconds tick_start(std::int64_t tick) {
    const auto ticks = static_cast<std::uint64_t>(tick);
    const std::uint64_t whole = ticks / detail::period_denominator;
    const std::uint64_t scaled = (ticks % detail::period_denominator) * detail::five_to_9;
    const std::uint64_t high = scaled / detail::period_denominator;
    const std::uint64_t low = scaled % detail::period_denominator;
    const std::uint64_t start =
        whole * detail::period_numerator + high * detail::two_to_24 +
        (low * detail::two_to_24 + detail::period_denominator - 1) / detail::period_denominator;
    return std::chrono::nanoseconds{static_cast<std::int64_t>(start)};
}

}  // namespace joydemo::system_tick
