#include "joypad/replay.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include <poll.h>

namespace joypad {
namespace {

using Clock = std::chrono::steady_clock;

// How long a wait for a reader sleeps at most when inotify cannot wake it.
constexpr std::chrono::milliseconds reader_check_interval{250};

// A looped recording of a single moment would otherwise be sent over and over as fast
// as the reader takes it.
constexpr std::chrono::milliseconds shortest_loop_pass{500};

bool wait_for_reader(StickFifo& fifo, const volatile std::sig_atomic_t& stop_signal) {
    for (;;) {
        if (stop_signal != 0) {
            return false;
        }
        // The reader is one that has taken the state waiting in the FIFO, as joydemo does
        // the moment it opens it. A read end opened and closed without reading (a probe,
        // or another joypad finding out whether one is sending here) takes nothing, so it
        // starts no pass, and cannot end one by leaving.
        if (fifo.reader_present() && !fifo.unread()) {
            return true;
        }
        // One that came and went took the state with it; put it back for the next. inotify
        // wakes this wait when someone opens, reads or closes the FIFO.
        fifo.refill(PadState{}, 0);
        pollfd watch{.fd = fifo.watch_fd(), .events = POLLIN, .revents = 0};
        ::poll(&watch, 1, static_cast<int>(reader_check_interval.count()));
        fifo.drain_watch();
    }
}

// False when the reader left or a signal came first.
bool wait_until(Clock::time_point due, StickFifo& fifo,
                const volatile std::sig_atomic_t& stop_signal) {
    for (;;) {
        if (stop_signal != 0) {
            return false;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
        if (left.count() <= 0) {
            return true;
        }
        // The write end reports POLLERR the moment the last reader closes.
        pollfd end{.fd = fifo.write_fd(), .events = 0, .revents = 0};
        const auto timeout = std::min<std::chrono::milliseconds::rep>(left.count(), 60'000);
        if (::poll(&end, 1, static_cast<int>(timeout)) > 0 && (end.revents & POLLERR) != 0) {
            return false;
        }
    }
}

}  // namespace

void replay(StickFifo& fifo, const Recording& recording, bool loop,
            const volatile std::sig_atomic_t& stop_signal,
            const std::function<void(const ReplayProgress&)>& progress) {
    ReplayProgress where{.bytes_total = recording.bytes.size()};
    const auto tell = [&] {
        if (progress) {
            progress(where);
        }
    };
    for (;; ++where.pass) {
        where.waiting_for_reader = true;
        where.bytes_sent = 0;
        where.end = ReplayProgress::End::none;
        tell();
        if (!wait_for_reader(fifo, stop_signal)) {
            return;
        }
        where.waiting_for_reader = false;
        tell();
        const Clock::time_point start = Clock::now();
        BatchCursor batches(recording);
        bool all_sent = true;
        while (const std::optional<RecordBatch> batch = batches.next()) {
            if (!wait_until(start + batch->due, fifo, stop_signal) ||
                !fifo.send(recording.records(*batch))) {
                all_sent = false;
                break;
            }
            where.bytes_sent = batch->first_byte + batch->byte_count;
            tell();
        }
        if (stop_signal != 0) {
            return;
        }
        fifo.centre_after_unread();
        where.end = all_sent ? ReplayProgress::End::all_sent : ReplayProgress::End::reader_left;
        tell();
        if (!loop) {
            return;
        }
        if (!wait_until(start + shortest_loop_pass, fifo, stop_signal) && stop_signal != 0) {
            return;
        }
    }
}

}  // namespace joypad
