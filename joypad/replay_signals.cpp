/*
 * Decides which ending signals a replay notes, and installs a handler that stores the number of
 * the first in replay_stop_signal. One filter, replay_notes, stands behind both the signal set and
 * the handlers, so the two agree. The handler ends nothing itself: the process goes on until the
 * replay sees the number and returns.
 */
#include "joypad/replay_signals.h"

#include <algorithm>
#include <array>

#include "common/ending_signals.h"

namespace joypad {

volatile std::sig_atomic_t replay_stop_signal = 0;

namespace {

constexpr std::array signals_a_replay_leaves_alone = {SIGPIPE, SIGPWR, SIGSTKFLT};

// Async-signal-safe: it only reads and sets a sig_atomic_t.
extern "C" void note_replay_stop(int signal_number) {
    // A later signal changes nothing: SIGTERM and then SIGINT leaves SIGTERM.
    if (replay_stop_signal == 0) {
        replay_stop_signal = signal_number;
    }
}

}  // namespace

bool replay_notes(int signal_number) {
    return std::ranges::find(suite::ending_request_signals, signal_number) !=
               suite::ending_request_signals.end() &&
           std::ranges::find(signals_a_replay_leaves_alone, signal_number) ==
               signals_a_replay_leaves_alone.end();
}

sigset_t replay_stop_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal_number : suite::ending_request_signals) {
        if (replay_notes(signal_number)) {
            sigaddset(&set, signal_number);
        }
    }
    return set;
}

void note_ending_signals_for_the_replay() {
    struct sigaction action {};
    action.sa_handler = note_replay_stop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the replay's poll returns at once with EINTR
    for (const int signal_number : suite::ending_request_signals) {
        if (!replay_notes(signal_number)) {
            continue;
        }
        struct sigaction found {};
        // With a null new action sigaction only reports the present one, so an ignored signal is
        // found before it is replaced.
        if (sigaction(signal_number, nullptr, &found) == 0 && found.sa_handler != SIG_IGN) {
            sigaction(signal_number, &action, nullptr);
        }
    }
}

}  // namespace joypad
