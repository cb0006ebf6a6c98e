/*
 * Time is counted from the clock's construction, and each sleep is one ppoll over the registered
 * sources' descriptors. wait_until and look_without_waiting differ in the timeout they hand to
 * watch, which tells each polled source's listener whether its descriptor stayed quiet and then
 * wakes the source if it has something.
 */
#include "joydemo/linux/monotonic_clock.h"

#include <array>
#include <cstddef>
#include <ctime>

#include <poll.h>

namespace joydemo {
namespace {
constexpr std::size_t most_sources = 4;
}

MonotonicClock::MonotonicClock() : start_(system_now()) {}

std::chrono::nanoseconds MonotonicClock::system_now() {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return std::chrono::seconds{time.tv_sec} + std::chrono::nanoseconds{time.tv_nsec};
}

std::chrono::nanoseconds MonotonicClock::now() {
    return system_now() - start_;
}

void MonotonicClock::wait_until(std::chrono::nanoseconds deadline, std::chrono::nanoseconds now) {
    const std::chrono::nanoseconds remaining = deadline - now;
    if (remaining <= std::chrono::nanoseconds::zero()) {
        return;
    }
    // ppoll rejects a nanosecond part of a second or more, so 2.5 s is split into 2 and 500000000.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(remaining);
    watch(timespec{static_cast<time_t>(seconds.count()),
                   static_cast<long>((remaining - seconds).count())});
}

void MonotonicClock::look_without_waiting() {
    watch(timespec{0, 0});
}

void MonotonicClock::watch(const timespec& timeout) {
    std::array<pollfd, most_sources> watched{};
    // Skipped sources make poll slots differ from indexes in sources_, so each slot keeps its own
    // source.
    std::array<const Source*, most_sources> owners{};
    nfds_t count = 0;
    for (const Source& source : sources_) {
        const int fd = source.wake->wake_fd();
        if (fd >= 0 && count < watched.size()) {
            watched[count] = pollfd{fd, POLLIN, 0};
            owners[count] = &source;
            ++count;
        }
    }
    // A signal ends the sleep with EINTR; the caller re-checks its deadline either way,
    // and nothing is known of the descriptors.
    const int ready = ppoll(watched.data(), count, &timeout, nullptr);
    for (nfds_t index = 0; index < count; ++index) {
        // After a failed poll ready is -1, so no source counts as quiet and none is woken.
        const bool quiet = ready >= 0 && watched[index].revents == 0;
        if (owners[index]->listener != nullptr) {
            owners[index]->listener->watched(quiet);
        }
        // POLLHUP and POLLERR count too, as ppoll reports them unasked.
        if (ready > 0 && watched[index].revents != 0) {
            owners[index]->wake->on_wake();
        }
    }
}

}  // namespace joydemo
