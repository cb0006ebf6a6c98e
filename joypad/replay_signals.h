// A replay runs without a terminal session, so it notes the ending signals itself, to let
// go of the stick and remove the FIFO before it ends by them.
#pragma once

#include <csignal>

#include <signal.h>

namespace joypad {

// The first ending signal that came during the replay, 0 while none did.
extern volatile std::sig_atomic_t replay_stop_signal;

// Whether a replay notes `signal_number`: of the signals that ask for an end, it leaves
// alone SIGPIPE, which joypad ignores (a reader that leaves shows in its writes), and
// SIGPWR and SIGSTKFLT, which keep their default action, unlike the terminal session;
// nor does it note the realtime signals.
bool replay_notes(int signal_number);

// The signals a replay notes, for the writes that give way to them.
sigset_t replay_stop_signals();

// Puts the handler that notes them in place, but leaves a signal the process was started
// with ignored (nohup) ignored.
void note_ending_signals_for_the_replay();

}  // namespace joypad
