// Plays a recording into the FIFO as a stick would have sent it.
#pragma once

#include <csignal>
#include <cstddef>
#include <functional>

#include "joypad/recording.h"
#include "joypad/stick_fifo.h"

namespace joypad {

// Waits until a reader has the FIFO open and has taken the state waiting in it, and sends
// each batch of records at its time from that moment, so that a joydemo started after
// joypad sees every press; then the centred stick, after whatever of it the reader has
// not taken yet. A reader that opens and closes the FIFO
// without reading is no reader. A pass also ends when the reader goes away, since what
// follows would reach nobody. With `loop` it starts over, waiting for a reader again if need be.
// Returns as soon as `stop_signal` is set (a signal handler sets it; no SA_RESTART, so
// the waits end at once).
//
// `progress`, when given, hears where the replay is: when it starts waiting for a reader,
// after each batch sent, and how each pass ended, so that the last line shown says it.
struct ReplayProgress {
    enum class End { none, all_sent, reader_left };
    int pass = 1;
    bool waiting_for_reader = false;
    std::size_t bytes_sent = 0;
    std::size_t bytes_total = 0;
    End end = End::none;
};
void replay(StickFifo& fifo, const Recording& recording, bool loop,
            const volatile std::sig_atomic_t& stop_signal,
            const std::function<void(const ReplayProgress&)>& progress = {});

}  // namespace joypad
