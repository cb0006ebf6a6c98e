// The signals that only ask a process to end: their default action ends it, and nothing
// is broken when one comes, so a program may clean up (put the terminal back, remove its
// FIFO) and then end by that same signal, for its parent to see.
#pragma once

#include <array>
#include <csignal>

#include <signal.h>

namespace suite {

// The realtime signals, SIGRTMIN to SIGRTMAX, ask the same; they are no constants (the C
// library reserves some of them), so a program that handles them walks that range.
inline constexpr std::array<int, 15> ending_request_signals = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGPIPE, SIGUSR1, SIGUSR2,  SIGALRM,
    SIGXCPU, SIGXFSZ, SIGPOLL, SIGVTALRM, SIGPROF, SIGPWR,  SIGSTKFLT};

// All of them, the realtime ones too, as one set: for holding them off while a program
// makes what it must clean up (a FIFO, a file) and before its handlers are in place, so
// that none ends it by its default action in between.
inline sigset_t ending_request_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal_number : ending_request_signals) {
        sigaddset(&set, signal_number);
    }
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        sigaddset(&set, signal_number);
    }
    return set;
}

}  // namespace suite
