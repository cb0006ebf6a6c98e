/*
 * Checks the list of ending signals against the running system: each one is raised in a forked
 * child, and the parent reads from the wait status what ended it.
 */
#include "common/ending_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(EndingSignals, EachEndsAProcessByDefaultAndNoneIsAFault) {
    // A signal listed twice, or two names with one number, would make the set smaller than the
    // array.
    const std::set<int> distinct(suite::ending_request_signals.begin(),
                                 suite::ending_request_signals.end());
    EXPECT_EQ(distinct.size(), suite::ending_request_signals.size());
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS, SIGKILL,
                            SIGSTOP, SIGTSTP, SIGCONT, SIGCHLD, SIGWINCH}) {
        EXPECT_EQ(distinct.count(fault), 0U) << "signal " << fault;
    }
    for (const int signal_number : suite::ending_request_signals) {
        const pid_t child = ::fork();
        if (child == 0) {
            // An ignored signal stays ignored across fork, and the child would then reach
            // `_exit(0)`.
            std::signal(signal_number, SIG_DFL);
            sigset_t just_this;
            sigemptyset(&just_this);
            sigaddset(&just_this, signal_number);
            // A blocked signal would only stay pending after `raise`.
            sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
            ::raise(signal_number);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number)
            << "signal " << signal_number;
    }
}

}  // namespace
