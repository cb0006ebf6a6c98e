// The signals that only ask a process to end: their default action ends it, and nothing
// is broken when one comes, so a program may clean up (put the terminal back, remove its
// FIFO) and then end by that same signal, for its parent to see.
#pragma once

#include <array>
#include <csignal>

namespace suite {

// The realtime signals, SIGRTMIN to SIGRTMAX, ask the same; they are no constants (the C
// library reserves some of them), so a program that handles them walks that range.
inline constexpr std::array<int, 15> ending_request_signals = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGPIPE, SIGUSR1, SIGUSR2,  SIGALRM,
    SIGXCPU, SIGXFSZ, SIGPOLL, SIGVTALRM, SIGPROF, SIGPWR,  SIGSTKFLT};

}  // namespace suite
