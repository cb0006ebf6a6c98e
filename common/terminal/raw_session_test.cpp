// The session over a pseudo-terminal: raw mode and the hidden cursor from the start,
// the full-screen view, and the terminal put back on every way out. Each way out that
// ends the process runs in a child, which the test then inspects from outside.
#include "common/terminal/raw_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "tests/support/child.h"
#include "tests/support/pty.h"
#include "tests/support/reaping.h"
#include "tests/support/sanitizers.h"
#include "tests/support/stderr_capture.h"

namespace terminal {
namespace {

using namespace std::chrono_literals;
using test_support::PseudoTerminal;
using test_support::run_in_child;
using test_support::same_mode;

const std::string hidden = "\x1b[?25l";
const std::string full_screen = "\x1b[?1049h\x1b[?25l";
const std::string leave_full_screen = "\x1b[0m\x1b[H\x1b[2J\x1b[?25h\x1b[?1049l";
const std::string leave_stream = "\x1b[0m\x1b[?25h";
// What a child of `in_child` shows when a way out put its terminal back.
const std::string shown_then_put_back = hidden + full_screen + leave_full_screen;

const SessionOptions plain{.program_name = "test"};

// Runs `body` in a child with a session on `terminal` that dumps no core; the child's exit
// status, or minus the signal that ended it.
template <typename Body>
int in_child(PseudoTerminal& terminal, const SessionOptions& options, Body body) {
    const auto child = run_in_child([&] {
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        RawSession session(terminal.terminal_fd(), terminal.terminal_fd(), options);
        session.enter_full_screen();
        body(session);
        return 99;
    });
    EXPECT_EQ(child.failure, "");
    return child.exit_code;
}

TEST(RawSession, RawModeAndAHiddenCursorUntilRestore) {
    PseudoTerminal terminal;
    const termios before = terminal.mode();
    RawSession session(terminal.terminal_fd(), terminal.terminal_fd(), plain);
    EXPECT_EQ(terminal.take_output(), hidden);
    const termios raw = terminal.mode();
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON), 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u);  // Ctrl+Z and Ctrl+\ keep their signals
    EXPECT_EQ(raw.c_cc[VINTR], _POSIX_VDISABLE);
    EXPECT_EQ(raw.c_iflag & ICRNL, 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);

    session.enter_full_screen();
    EXPECT_EQ(terminal.take_output(), full_screen);
    session.restore();
    EXPECT_EQ(terminal.take_output(), leave_full_screen);
    EXPECT_TRUE(same_mode(terminal.mode(), before));
    session.restore();
    EXPECT_EQ(terminal.take_output(), "");
}

TEST(RawSession, OutputProcessingStaysWhereTheProgramWritesPlainLineFeeds) {
    PseudoTerminal terminal;
    RawSession session(terminal.terminal_fd(), terminal.terminal_fd(),
                       SessionOptions{.program_name = "test", .keep_output_processing = true});
    EXPECT_NE(terminal.mode().c_oflag & OPOST, 0u);
    terminal.take_output();
    EXPECT_TRUE(session.write("a\nb"));
    EXPECT_EQ(terminal.take_output(), "a\r\nb");
}

TEST(RawSession, AWriteThatWaitsForStoppedOutputTakesTheKeysMeanwhile) {
    PseudoTerminal terminal;
    RawSession session(terminal.terminal_fd(), terminal.terminal_fd(), plain);
    terminal.take_output();
    // A pseudo-terminal whose output is stopped takes no byte at all.
    ASSERT_EQ(tcflow(terminal.terminal_fd(), TCOOFF), 0);
    terminal.type("k");
    int takes = 0;
    session.watch_input_while_output_waits([&] {
        char key = 0;
        EXPECT_EQ(read(terminal.terminal_fd(), &key, 1), 1);
        EXPECT_EQ(key, 'k');
        ++takes;
        // Someone starts the output again, as the program's way out would not wait for.
        EXPECT_EQ(tcflow(terminal.terminal_fd(), TCOON), 0);
        return AfterInput::keep_watching;
    });
    EXPECT_TRUE(session.write("frame"));
    EXPECT_EQ(takes, 1);
    EXPECT_EQ(terminal.take_output(), "frame");
}

// However the program's own end is requested while the output is stopped (a quit key taken
// while a write waits or while `restore` waits, or `request_end`), what is left gives way to
// it: the writes within the ending budget, `restore` without a wait, the mode back as
// found. In a child killed past a generous limit, so that a wait for good fails the test.
TEST(RawSession, AnEndTheProgramAsksForGivesWayToAStoppedOutput) {
    struct Case {
        const char* name;
        // What the child does with its session once the output is stopped and q typed;
        // true when it went as it should.
        bool (*steps)(RawSession&);
    };
    const Case cases[] = {
        {"a quit key while a write waits",
         [](RawSession& session) {
             // The second write must not wait for the key that the first one took.
             return !session.write("status") && session.end_requested() && !session.write("more");
         }},
        {"a quit key while restore waits",
         [](RawSession& session) {
             session.restore();
             return session.end_requested();
         }},
        {"request_end",
         [](RawSession& session) {
             session.request_end();
             return !session.write("status") && session.end_requested();
         }},
    };
    const SessionOptions noting{.program_name = "test", .note_ending_signals = true};
    for (const Case& c : cases) {
        PseudoTerminal terminal;
        const termios before = terminal.mode();
        const auto child = run_in_child(
            [&] {
                RawSession session(terminal.terminal_fd(), terminal.terminal_fd(), noting);
                session.watch_input_while_output_waits([&] {
                    char key = 0;
                    return read(terminal.terminal_fd(), &key, 1) == 1 && key == 'q'
                               ? AfterInput::end_now
                               : AfterInput::keep_watching;
                });
                if (tcflow(terminal.terminal_fd(), TCOOFF) != 0) {
                    return 2;
                }
                terminal.type("q");
                const bool as_it_should = c.steps(session);
                session.restore();
                return as_it_should ? 0 : 1;
            },
            10s);
        EXPECT_EQ(child.failure, "") << c.name;
        EXPECT_EQ(child.exit_code, 0) << c.name;
        EXPECT_TRUE(same_mode(terminal.mode(), before)) << c.name;
        ASSERT_EQ(tcflow(terminal.terminal_fd(), TCOON), 0);
        // What came after the start was given up while the output was stopped.
        EXPECT_EQ(terminal.take_output(), hidden) << c.name;
    }
}

TEST(RawSession, AResizeAsksForARepaintAndWakesThePoll) {
    PseudoTerminal terminal;
    RawSession session(terminal.terminal_fd(), terminal.terminal_fd(), plain);
    EXPECT_FALSE(session.take_repaint_request());
    std::raise(SIGWINCH);
    EXPECT_TRUE(session.take_repaint_request());
    EXPECT_FALSE(session.take_repaint_request());
    pollfd wake{session.wake_fd(), POLLIN, 0};
    EXPECT_EQ(poll(&wake, 1, 0), 1);
    session.drain_wake();
    EXPECT_EQ(poll(&wake, 1, 0), 0);
}

TEST(RawSession, EverySignalThatEndsTheProcessPutsTheTerminalBackFirst) {
    const int signals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE, SIGUSR1,   SIGUSR2,
                           SIGALRM, SIGABRT, SIGXCPU, SIGXFSZ, SIGPOLL, SIGVTALRM, SIGPROF,
                           SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGSYS,  SIGRTMIN,  SIGRTMAX};
    for (const bool noting : {false, true}) {
        for (const int signal_number : signals) {
            PseudoTerminal terminal;
            const termios before = terminal.mode();
            SessionOptions options = plain;
            options.note_ending_signals = noting;
            const int status = in_child(terminal, options, [&](RawSession& session) {
                std::raise(signal_number);
                if (session.noted_signal() == signal_number) {
                    end_by_signal(signal_number);
                }
            });
            const std::string which =
                std::string(strsignal(signal_number)) + (noting ? ", noted" : ", at once");
            EXPECT_EQ(status, -signal_number) << which;
            EXPECT_EQ(terminal.take_output(), shown_then_put_back) << which;
            EXPECT_TRUE(same_mode(terminal.mode(), before)) << which;
        }
    }
}

// With the terminal's output stopped (tcflow's TCOOFF) the sequences cannot go out; the
// handler gives them up rather than wait, so the signal still ends the process, with the
// mode given back regardless. At once, the child sits in a frame's write that the stop
// holds, as joydemo would; noted, it ends by `end_by_signal` after its wait.
TEST(RawSession, ASignalEndsTheProcessWhileTheOutputIsStopped) {
    for (const bool noting : {false, true}) {
        PseudoTerminal terminal;
        const termios before = terminal.mode();
        int ready[2];
        int go_ahead[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(go_ahead), 0);
        // The child is told when to go on while it runs, which run_in_child's wait cannot.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SessionOptions options = plain;
            options.note_ending_signals = noting;
            RawSession session(terminal.terminal_fd(), terminal.terminal_fd(), options);
            session.enter_full_screen();
            [[maybe_unused]] const ssize_t told = write(ready[1], "r", 1);
            char go = 0;
            [[maybe_unused]] const ssize_t heard = read(go_ahead[0], &go, 1);
            const std::string frame(64 * 1024, 'x');
            if (!noting) {
                // Ends only by the signal.
                for (;;) {
                    [[maybe_unused]] const bool lost = !session.write(frame);
                }
            }
            pollfd woken{session.wake_fd(), POLLIN, 0};
            while (session.noted_signal() == 0) {
                poll(&woken, 1, -1);
            }
            end_by_signal(session.noted_signal());
        }
        close(ready[1]);
        char note = 0;
        ASSERT_EQ(read(ready[0], &note, 1), 1);
        close(ready[0]);
        EXPECT_EQ(terminal.take_output(), hidden + full_screen);
        ASSERT_EQ(tcflow(terminal.terminal_fd(), TCOOFF), 0);
        ASSERT_EQ(write(go_ahead[1], "g", 1), 1);
        close(go_ahead[0]);
        close(go_ahead[1]);
        kill(child, SIGTERM);
        const std::string which = noting ? "noted" : "at once";
        // A child that waits for the output would wait for ever: past a generous time it
        // is killed, and the test fails.
        const auto status = test_support::reap_by(child, test_support::Clock::now() + 10s);
        if (!status) {
            test_support::kill_and_reap(child, child);
            tcflow(terminal.terminal_fd(), TCOON);
            FAIL() << "no end while the output is stopped, " << which;
        }
        EXPECT_TRUE(WIFSIGNALED(*status)) << which;
        EXPECT_EQ(WTERMSIG(*status), SIGTERM) << which;
        EXPECT_TRUE(same_mode(terminal.mode(), before)) << which;
        ASSERT_EQ(tcflow(terminal.terminal_fd(), TCOON), 0);
        // The screen's sequences are lost, given up while the output was stopped.
        EXPECT_EQ(terminal.take_output(), "") << which;
    }
}

TEST(RawSession, ANotedSignalWaitsForTheProgramAndTheFirstOneCounts) {
    PseudoTerminal terminal;
    const SessionOptions noting{.program_name = "test", .note_ending_signals = true};
    const int status = in_child(terminal, noting, [](RawSession& session) {
        std::raise(SIGUSR1);
        pollfd wake{session.wake_fd(), POLLIN, 0};
        const bool woken = poll(&wake, 1, 0) == 1;
        std::raise(SIGTERM);
        // The terminal is still the program's until it says otherwise.
        const bool written = session.write("clean-up");
        if (session.noted_signal() != SIGUSR1 || !woken || !written) {
            _exit(1);
        }
        end_by_signal(session.noted_signal());
    });
    EXPECT_EQ(status, -SIGUSR1);
    EXPECT_EQ(terminal.take_output(), hidden + full_screen + "clean-up" + leave_full_screen);
}

int last_words_fd = -1;

// An exception may not leave here, so nothing (the test framework least of all) can catch
// it: std::terminate, as for an exception that leaves main.
void uncaught(void (*fault)()) noexcept {
    fault();
}

TEST(RawSession, LastWordsAfterTheTerminalIsBack) {
    PseudoTerminal terminal;
    last_words_fd = terminal.terminal_fd();
    const int status = in_child(terminal, plain, [](RawSession& session) {
        session.set_last_words([] { [[maybe_unused]] auto n = write(last_words_fd, "bye", 3); });
        std::raise(SIGABRT);
    });
    EXPECT_EQ(status, -SIGABRT);
    EXPECT_EQ(terminal.take_output(), hidden + full_screen + leave_full_screen + "bye");
}

TEST(RawSession, ASignalIgnoredFromTheStartStaysIgnored) {
    PseudoTerminal terminal;
    const auto child = run_in_child([&] {
        std::signal(SIGHUP, SIG_IGN);
        RawSession session(terminal.terminal_fd(), terminal.terminal_fd(), plain);
        std::raise(SIGHUP);
        session.restore();
        return 0;
    });
    EXPECT_EQ(child.exit_code, 0) << child.failure;
    EXPECT_EQ(terminal.take_output(), hidden + leave_stream);
}

TEST(RawSession, AnExceptionNobodyCatchesEndsWithTheTerminalBackAndAWord) {
    struct Case {
        const char* name;
        void (*fault)();
        const char* message;
        suite::Language language = suite::Language::german;
    };
    const Case cases[] = {
        {"no memory", [] { throw std::bad_alloc(); }, "test: Abbruch, der Speicher reicht nicht\n"},
        {"logic error", [] { throw std::logic_error("kaputt"); },
         "test: Abbruch nach einem inneren Fehler: kaputt\n"},
        {"terminate", [] { std::terminate(); }, "test: Abbruch nach einem inneren Fehler\n"},
        // joypad's, in its English.
        {"no memory, in English", [] { throw std::bad_alloc(); }, "test: stopped, out of memory\n",
         suite::Language::english},
        {"logic error, in English", [] { throw std::logic_error("broken"); },
         "test: stopped by an internal error: broken\n", suite::Language::english},
    };
    for (const Case& c : cases) {
        PseudoTerminal terminal;
        test_support::StandardErrorCapture errors;
        const int status =
            in_child(terminal, SessionOptions{.program_name = "test", .language = c.language},
                     [&](RawSession&) { uncaught(c.fault); });
        EXPECT_EQ(status, -SIGABRT) << c.name;
        EXPECT_EQ(errors.take(), c.message) << c.name;
        EXPECT_EQ(terminal.take_output(), shown_then_put_back) << c.name;
    }
}

TEST(RawSession, ATerminalThatCannotBeSetUpIsReportedWithTheStepThatFailed) {
    // A background process group whose parents have all left the session (orphaned) may
    // not change the mode of the session's terminal: the kernel refuses with EIO.
    PseudoTerminal terminal;
    int report[2];
    int done[2];
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(done), 0);
    // Three generations, the last orphaned in the first one's session: not run_in_child's one.
    const pid_t leader = fork();
    ASSERT_GE(leader, 0);
    if (leader == 0) {
        setsid();
        ioctl(terminal.terminal_fd(), TIOCSCTTY, 0);
        const pid_t middle = fork();
        if (middle == 0) {
            setpgid(0, 0);
            const pid_t middle_pid = getpid();
            if (fork() == 0) {
                close(done[0]);
                while (getppid() == middle_pid) {
                    usleep(1000);
                }
                struct sigaction found {};
                sigaction(SIGTERM, nullptr, &found);
                const std::terminate_handler terminate_found = std::get_terminate();
                try {
                    RawSession session(terminal.terminal_fd(), terminal.terminal_fd(), plain);
                    [[maybe_unused]] const ssize_t n = write(report[1], "went on\n", 8);
                } catch (const SessionStartError& error) {
                    // The handlers were in place by then; they must be given back.
                    struct sigaction after {};
                    sigaction(SIGTERM, nullptr, &after);
                    const bool as_found = after.sa_handler == found.sa_handler &&
                                          std::get_terminate() == terminate_found;
                    const std::string said =
                        std::string(error.step() == StartStep::set_terminal_mode ? "set: "
                                                                                 : "other: ") +
                        error.what() + (as_found ? "" : " (handlers kept)") + "\n";
                    [[maybe_unused]] const ssize_t n = write(report[1], said.data(), said.size());
                }
                _exit(0);
            }
            _exit(0);
        }
        // The session and its terminal stay until the program in the background is done.
        close(done[1]);
        char ignored = 0;
        while (read(done[0], &ignored, 1) > 0) {
        }
        _exit(0);
    }
    close(done[0]);
    close(done[1]);
    close(report[1]);
    std::string said;
    char bytes[256];
    for (ssize_t count = 0; (count = read(report[0], bytes, sizeof bytes)) > 0;) {
        said.append(bytes, static_cast<std::size_t>(count));
    }
    close(report[0]);
    int status = 0;
    waitpid(leader, &status, 0);
    EXPECT_EQ(said, "set: cannot set up the terminal: Input/output error\n");
}

TEST(RawSession, AFailedStartLeavesTheTerminalAndTheSignalsAsFound) {
    if (test_support::built_with_sanitizers) {
        // The sanitizers' runtime takes descriptors of its own, and under so tight a limit
        // reports faults of its own making (a type check it could not finish).
        GTEST_SKIP() << "not with the sanitizers: they need descriptors beyond the limit";
    }
    PseudoTerminal terminal;
    const termios before = terminal.mode();
    struct sigaction found {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &found), 0);
    // Room for one descriptor more, where the signal pipe needs two.
    const int lowest_free = dup(STDIN_FILENO);
    ASSERT_GE(lowest_free, 0);
    close(lowest_free);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit narrow{static_cast<rlim_t>(lowest_free) + 1, limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &narrow), 0);
    std::string said;
    try {
        RawSession session(terminal.terminal_fd(), terminal.terminal_fd(), plain);
        said = "started";
    } catch (const SessionStartError& error) {
        said = error.what();
        EXPECT_EQ(error.step(), StartStep::make_signal_pipe);
    }
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_EQ(said, "cannot make the signal pipe: Too many open files");
    EXPECT_EQ(terminal.take_output(), "");
    EXPECT_TRUE(same_mode(terminal.mode(), before));
    struct sigaction after {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, found.sa_handler);
    // And the next start finds everything free again.
    RawSession session(terminal.terminal_fd(), terminal.terminal_fd(), plain);
    EXPECT_EQ(terminal.take_output(), hidden);
}

TEST(RawSession, AStopPutsTheTerminalBackAndTheContinueTakesItAgain) {
    PseudoTerminal terminal;
    const termios before = terminal.mode();
    // Its stop is waited for and then continued, which run_in_child's wait cannot.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A group of its own whose parent (this test) is in the same session, so that the
        // kernel stops it even when the test runs without job control.
        setpgid(0, 0);
        RawSession session(terminal.terminal_fd(), terminal.terminal_fd(), plain);
        session.enter_full_screen();
        std::raise(SIGTSTP);
        // Continued: the handlers took the terminal back and asked for a repaint.
        const bool repaint = session.take_repaint_request();
        session.restore();
        _exit(repaint ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_EQ(terminal.take_output(), shown_then_put_back);
    EXPECT_TRUE(same_mode(terminal.mode(), before));
    kill(child, SIGCONT);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(terminal.take_output(), full_screen + leave_full_screen);
}

TEST(RawSession, AStopThatCannotHappenTakesTheTerminalAgainAtOnce) {
    PseudoTerminal terminal;
    // A stop is waited for (WUNTRACED) that must not come, which run_in_child's wait cannot.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A session of its own: no shell could continue it, so the kernel discards the stop.
        setsid();
        RawSession session(terminal.terminal_fd(), terminal.terminal_fd(), plain);
        session.enter_full_screen();
        std::raise(SIGTSTP);
        const bool repaint = session.take_repaint_request();
        session.restore();
        _exit(repaint ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(terminal.take_output(),
              hidden + full_screen + leave_full_screen + full_screen + leave_full_screen);
}

// The keyboard enhancement is the terminal's state, not the program's: whatever way the
// program leaves, the terminal must have popped it before the shell reads keys again.
TEST(RawSession, KeyEventReportsArePoppedOnEveryWayOutAndPushedAgainAfterAStop) {
    const std::string push = "\x1b[>11u";
    const std::string ask = "\x1b[?u";
    const std::string pop = "\x1b[<u";
    const SessionOptions reporting{.program_name = "test", .report_key_events = true};
    struct Case {
        const char* name;
        SessionOptions options;
        void (*way_out)(RawSession&);
        int signal_number;  // 0: a normal end
    };
    SessionOptions noting = reporting;
    noting.note_ending_signals = true;
    const Case cases[] = {
        {"restore", reporting, [](RawSession& session) { session.restore(); }, 0},
        {"SIGTERM at once", reporting, [](RawSession&) { std::raise(SIGTERM); }, SIGTERM},
        {"SIGTERM noted", noting,
         [](RawSession& session) {
             std::raise(SIGTERM);
             end_by_signal(session.noted_signal());
         },
         SIGTERM},
        {"SIGSEGV", reporting, [](RawSession&) { std::raise(SIGSEGV); }, SIGSEGV},
    };
    const std::string started_then_put_back = hidden + push + ask + pop + leave_stream;
    for (const Case& c : cases) {
        PseudoTerminal terminal;
        const termios before = terminal.mode();
        const auto child = run_in_child([&] {
            const rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            RawSession session(terminal.terminal_fd(), terminal.terminal_fd(), c.options);
            c.way_out(session);
            return 0;
        });
        EXPECT_EQ(child.failure, "") << c.name;
        if (c.signal_number == 0) {
            EXPECT_GE(child.exit_code, 0) << c.name;
        } else {
            EXPECT_EQ(child.exit_code, -c.signal_number) << c.name;
        }
        EXPECT_EQ(terminal.take_output(), started_then_put_back) << c.name;
        EXPECT_TRUE(same_mode(terminal.mode(), before)) << c.name;
    }

    PseudoTerminal terminal;
    // Its stop is waited for and then continued, which run_in_child's wait cannot.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setpgid(0, 0);
        RawSession session(terminal.terminal_fd(), terminal.terminal_fd(), reporting);
        std::raise(SIGTSTP);
        session.restore();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_EQ(terminal.take_output(), started_then_put_back);
    kill(child, SIGCONT);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    // Pushed again, not asked again: the program knows the answer from the first time.
    EXPECT_EQ(terminal.take_output(), hidden + push + pop + leave_stream);
}

TEST(RawSession, NoKeyEventReportsAreAskedForWithoutTheOptionOrWithoutATerminal) {
    PseudoTerminal terminal;
    { RawSession session(terminal.terminal_fd(), terminal.terminal_fd(), plain); }
    EXPECT_EQ(terminal.take_output(), hidden + leave_stream);
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    {
        // Keys from a pipe: no answer could ever come back, so nothing is asked.
        RawSession session(pipe_ends[0], terminal.terminal_fd(),
                           SessionOptions{.program_name = "test", .report_key_events = true});
    }
    EXPECT_EQ(terminal.take_output(), hidden + leave_stream);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
}

}  // namespace
}  // namespace terminal
