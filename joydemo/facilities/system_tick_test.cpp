/*
 * Checks the 64-bit tick arithmetic against the same formulas worked in 128-bit integers. Two
 * small reference functions turn a time into a tick and a tick into its start; one test compares
 * them with the real functions over a list of edge and pseudo-random times. The other needs no
 * reference: it checks that the two real functions agree with each other at the border between two
 * ticks.
 */
#include "joydemo/facilities/system_tick.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace joydemo {
namespace {

using std::chrono::nanoseconds;

// The definitions written out in 128 bits, which hold every product exactly.
__extension__ using Wide = __int128;
constexpr Wide counts_times_ns_per_s = Wide{system_tick::timer_counts_per_tick} * 1'000'000'000;

std::int64_t wide_tick_at(std::int64_t ns) {
    // Division of a negative value truncates toward zero, as tick_at counts.
    return static_cast<std::int64_t>(Wide{ns} * system_tick::timer_input_hz /
                                     counts_times_ns_per_s);
}

// Adding the divisor less one before dividing rounds up, so the result is the first whole
// nanosecond inside the tick. Tick 1 falls due just after 54925401 ns, so it starts at 54925402.
std::int64_t wide_tick_start(std::int64_t tick) {
    const Wide scaled = Wide{tick} * counts_times_ns_per_s;
    return static_cast<std::int64_t>((scaled + system_tick::timer_input_hz - 1) /
                                     system_tick::timer_input_hz);
}

// Times around every place where a term of the 64-bit formulation carries over, the ends
// of the range, and a spread of others.
std::vector<std::int64_t> times_to_check() {
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    std::vector<std::int64_t> times = {
        0, 1, most, most - 1, std::numeric_limits<std::int64_t>::min(), -1};
    for (const std::int64_t edge :
         {std::int64_t{1} << 24, std::int64_t{1'953'125}, std::int64_t{32'768'000'000'000},
          std::int64_t{54'925'493}, std::int64_t{54'925'494}, std::int64_t{7'200'000'000'000}}) {
        for (std::int64_t offset = -2; offset <= 2; ++offset) {
            times.push_back(edge + offset);
            times.push_back(3 * edge + offset);
        }
    }
    // A fixed seed gives the same times on each run. The unsigned multiplication wraps modulo
    // 2^64, and the shift of at least 1 keeps each value within the positive range of int64_t.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (int index = 0; index < 20'000; ++index) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        // Every magnitude from nanoseconds to centuries.
        times.push_back(static_cast<std::int64_t>(state >> (1 + index % 63)));
    }
    return times;
}

TEST(SystemTickTest, SixtyFourBitArithmeticGivesWhatExactArithmeticGives) {
    const std::int64_t last_tick = wide_tick_at(std::numeric_limits<std::int64_t>::max());
    for (const std::int64_t ns : times_to_check()) {
        const std::int64_t tick = system_tick::tick_at(nanoseconds{ns});
        ASSERT_EQ(tick, wide_tick_at(ns)) << "at " << ns << " ns";
        // The start of the tick after the last one lies beyond the largest 64-bit time, so the
        // successor is checked only below last_tick.
        if (tick >= 0 && tick < last_tick) {
            ASSERT_EQ(system_tick::tick_start(tick + 1).count(), wide_tick_start(tick + 1))
                << "tick " << tick + 1;
        }
        if (tick >= 0) {
            ASSERT_EQ(system_tick::tick_start(tick).count(), wide_tick_start(tick))
                << "tick " << tick;
        }
    }
    EXPECT_EQ(system_tick::tick_start(last_tick).count(), wide_tick_start(last_tick));
}

TEST(SystemTickTest, ATickBeginsAtTheFirstNanosecondThatCountsIt) {
    // Tick 596591 equals period_denominator, so it starts at exactly 32768000000000 ns with
    // nothing to round; the last value lies close to the end of the range.
    for (const std::int64_t tick : {std::int64_t{1}, std::int64_t{18}, std::int64_t{596'591},
                                    std::int64_t{1'000'003}, std::int64_t{167'921'000'000}}) {
        const nanoseconds start = system_tick::tick_start(tick);
        EXPECT_EQ(system_tick::tick_at(start), tick);
        EXPECT_EQ(system_tick::tick_at(start - nanoseconds{1}), tick - 1);
    }
}

}  // namespace
}  // namespace joydemo
