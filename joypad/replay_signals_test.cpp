#include "joypad/replay_signals.h"

#include <csignal>

#include <gtest/gtest.h>

#include "common/ending_signals.h"
#include "tests/support/child.h"

namespace joypad {
namespace {

TEST(ReplaySignals, NotesTheEndingSignalsButThoseThatKeepTheirWay) {
    const sigset_t noted = replay_stop_signals();
    for (const int signal_number : suite::ending_request_signals) {
        const bool left_alone =
            signal_number == SIGPIPE || signal_number == SIGPWR || signal_number == SIGSTKFLT;
        EXPECT_EQ(replay_notes(signal_number), !left_alone) << signal_number;
        EXPECT_EQ(sigismember(&noted, signal_number) == 1, !left_alone) << signal_number;
    }
    for (const int other : {SIGRTMIN, SIGCHLD, SIGTSTP, SIGKILL, SIGSEGV}) {
        EXPECT_FALSE(replay_notes(other)) << other;
        EXPECT_EQ(sigismember(&noted, other), 0) << other;
    }
}

// In a child: the handlers are the process's, and the test raises signals at itself.
TEST(ReplaySignals, TheFirstSignalIsKeptAndAnIgnoredOneStaysIgnored) {
    const test_support::ChildResult result = test_support::run_in_child([] {
        std::signal(SIGHUP, SIG_IGN);
        note_ending_signals_for_the_replay();
        std::raise(SIGHUP);
        if (replay_stop_signal != 0) {
            return 10;
        }
        std::raise(SIGTERM);
        std::raise(SIGINT);
        if (replay_stop_signal != SIGTERM) {
            return 11;
        }
        // A signal left alone keeps its default action and ends the child by it.
        std::raise(SIGPWR);
        return 12;
    });
    ASSERT_EQ(result.failure, "");
    EXPECT_EQ(result.exit_code, -SIGPWR);
}

}  // namespace
}  // namespace joypad
