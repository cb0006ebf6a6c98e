/*
 * Checks the list of ending signals by content, with no duplicate and none of a set of fault, stop
 * and ignored signals, and then by effect, raising each in its own child process.
 */
#include "common/ending_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <set>

#include "tests/support/child.h"

namespace {

TEST(EndingSignals, EachEndsAProcessByDefaultAndNoneIsAFault) {
    const std::set<int> distinct(suite::ending_request_signals.begin(),
                                 suite::ending_request_signals.end());
    EXPECT_EQ(distinct.size(), suite::ending_request_signals.size());
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS, SIGKILL,
                            SIGSTOP, SIGTSTP, SIGCONT, SIGCHLD, SIGWINCH}) {
        EXPECT_EQ(distinct.count(fault), 0U) << "signal " << fault;
    }
    for (const int signal_number : suite::ending_request_signals) {
        const auto child = test_support::run_in_child([signal_number] {
            // An ignored disposition and a blocked mask both pass from parent to child. Either
            // would let the child outlive the raise and return 0 instead of ending by the signal.
            std::signal(signal_number, SIG_DFL);
            sigset_t just_this;
            sigemptyset(&just_this);
            sigaddset(&just_this, signal_number);
            sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
            ::raise(signal_number);
            return 0;
        });
        EXPECT_EQ(child.exit_code, -signal_number) << "signal " << signal_number;
        EXPECT_EQ(child.failure, "") << "signal " << signal_number;
    }
}

}  // namespace
