#include "tests/support/process.h"

#include "tests/support/environment.h"

#include "common/unique_fd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {
namespace {

// Under the temporary directory the environment names (TMPDIR), as TemporaryDirectory's
// are, so that a run given a directory of its own leaves nothing elsewhere.
std::string temporary_file_with(std::string_view bytes) {
    std::string path = (std::filesystem::temp_directory_path() / "test-stdin-XXXXXX").string();
    const suite::UniqueFd file(mkostemp(path.data(), O_CLOEXEC));
    if (!file) {
        ADD_FAILURE() << "mkstemp: " << std::strerror(errno);
        return {};
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(file.get(), bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return path;
}

// The probe's report, "peak_rss_kb=<n>", or 0 when it gave none.
long reported_peak_kb(const std::string& report) {
    const std::string marker = "peak_rss_kb=";
    const std::size_t at = report.find(marker);
    if (at == std::string::npos) {
        return 0;
    }
    return std::strtol(report.c_str() + at + marker.size(), nullptr, 10);
}

using Clock = std::chrono::steady_clock;

// What is left until `deadline` as poll's time-out, 0 once it has passed.
int milliseconds_until(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() <= 0 ? 0
                             : static_cast<int>(std::min<std::chrono::milliseconds::rep>(
                                   left.count(), std::numeric_limits<int>::max()));
}

void set_nonblocking(const suite::UniqueFd& fd) {
    if (fd) {
        fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
    }
}

struct Pipe {
    suite::UniqueFd read;
    suite::UniqueFd write;
};

// Both ends close on exec, so that the program holds only the ends the child puts in its
// place (hand_down) and the child has nothing else to close.
bool open_pipe(Pipe& pipe) {
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return false;
    }
    pipe.read.reset(ends[0]);
    pipe.write.reset(ends[1]);
    return true;
}

// abandon_child, hand_down and become_program run in the child, which until exec makes
// only async-signal-safe calls: nothing allocates.

// Ends the child before exec: a program started on the test's own descriptor in place
// of the one asked for would write into the test's log or read the test's input.
[[noreturn]] void abandon_child(const char* what, const char* path) {
    for (const char* part : {"cannot open ", what, " ", path, "\n"}) {
        [[maybe_unused]] const ssize_t written = write(2, part, std::strlen(part));
    }
    _exit(127);
}

// Puts the close-on-exec descriptor `fd` at `target` for the program: the copy dup2 makes
// stays open across exec. A descriptor already at its place is its own copy and only
// loses the flag.
void hand_down(int fd, int target) {
    if (fd == target) {
        fcntl(fd, F_SETFD, 0);
    } else {
        dup2(fd, target);
    }
}

// The child becomes the probe, and through it the program, on the descriptors `spawn`
// asks for.
[[noreturn]] void become_program(const Spawn& spawn, const Pipe& in, const Pipe& out,
                                 const Pipe& err, const Pipe& report, const std::string& stdin_file,
                                 char* const* argv, char* const* envp) {
    // A group of its own, so that a time-out ends the program under the probe too.
    setpgid(0, 0);
    // Standard error first, so that a redirection that fails is told there.
    hand_down(err.write.get(), 2);
    if (spawn.stdout_path.empty()) {
        hand_down(out.write.get(), 1);
    } else {
        const int file =
            open(spawn.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (file < 0) {
            abandon_child("standard output", spawn.stdout_path.c_str());
        }
        hand_down(file, 1);
    }
    if (spawn.kind == StdinKind::pipe) {
        hand_down(in.read.get(), 0);
    } else if (spawn.kind == StdinKind::file) {
        const int file = open(stdin_file.c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0) {
            abandon_child("standard input", stdin_file.c_str());
        }
        hand_down(file, 0);
    } else {
        close(0);
    }
    // The probe reports on descriptor 3.
    hand_down(report.write.get(), 3);
    execve(argv[0], argv, envp);
    std::perror("execve");
    _exit(127);
}

// Feeds `input` to the program and collects what it writes until all three streams are
// done, or false once `deadline` has passed. Every stream is closed on return, so that
// a program still writing meets the end of its reader rather than a full pipe.
bool feed_and_collect(suite::UniqueFd to_child, suite::UniqueFd from_out, suite::UniqueFd from_err,
                      std::string_view input, Clock::time_point deadline, ProcessResult& result) {
    set_nonblocking(to_child);
    set_nonblocking(from_out);
    set_nonblocking(from_err);
    std::size_t written = 0;
    if (input.empty()) {
        to_child.reset();
    }
    char buffer[65536];
    while (to_child || from_out || from_err) {
        const auto left = milliseconds_until(deadline);
        if (left == 0) {
            return false;
        }
        pollfd fds[3] = {
            {to_child.get(), POLLOUT, 0}, {from_out.get(), POLLIN, 0}, {from_err.get(), POLLIN, 0}};
        if (poll(fds, 3, left) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (to_child && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const ssize_t n = write(to_child.get(), input.data() + written, input.size() - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            }
            if ((n < 0 && errno != EAGAIN) || written == input.size()) {
                to_child.reset();
            }
        }
        for (int which : {1, 2}) {
            suite::UniqueFd& from = which == 1 ? from_out : from_err;
            if (!from || (fds[which].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            const ssize_t n = read(from.get(), buffer, sizeof buffer);
            if (n > 0) {
                (which == 1 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EAGAIN) {
                from.reset();
            }
        }
    }
    return true;
}

ProcessResult spawn_and_collect(const Spawn& spawn) {
    ProcessResult result;
    // A reader that goes away must not kill the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    Pipe in;
    Pipe out;
    Pipe err;
    Pipe report;
    if ((spawn.kind == StdinKind::pipe && !open_pipe(in)) ||
        (spawn.stdout_path.empty() && !open_pipe(out)) || !open_pipe(err) || !open_pipe(report)) {
        return result;
    }
    std::string stdin_file;
    if (spawn.kind == StdinKind::file) {
        stdin_file = temporary_file_with(spawn.input);
        if (stdin_file.empty()) {
            return result;
        }
    }

    auto env = merged_environment(spawn.env);
    auto envp = exec_pointers(env);
    std::vector<std::string> argv_strings{program_path("peak_rss_probe"), spawn.program};
    argv_strings.insert(argv_strings.end(), spawn.args.begin(), spawn.args.end());
    auto argv = exec_pointers(argv_strings);

    const pid_t child = fork();
    if (child == 0) {
        become_program(spawn, in, out, err, report, stdin_file, argv.data(), envp.data());
    }
    if (child < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        if (!stdin_file.empty()) {
            unlink(stdin_file.c_str());
        }
        return result;
    }
    // The child's ends are the program's alone: it must see the end of its input, and
    // the test the end of its output, when the other side closes.
    report.write.reset();
    in.read.reset();
    out.write.reset();
    err.write.reset();

    const auto deadline = Clock::now() + spawn.timeout;
    bool timed_out = !feed_and_collect(std::move(in.write), std::move(out.read),
                                       std::move(err.read), spawn.input, deadline, result);
    // The streams may close before the program ends; the time limit holds for both.
    int status = 0;
    while (!timed_out) {
        const pid_t reaped = waitpid(child, &status, WNOHANG);
        if (reaped == child || (reaped < 0 && errno != EINTR)) {
            break;
        }
        if (milliseconds_until(deadline) == 0) {
            timed_out = true;
        } else {
            usleep(1000);
        }
    }
    if (timed_out) {
        kill(-child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        ADD_FAILURE() << spawn.program << " did not end within " << spawn.timeout.count()
                      << " ms and was killed (Spawn::timeout)";
    }
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    std::string report_text(64, '\0');
    const ssize_t report_length = read(report.read.get(), report_text.data(), report_text.size());
    report_text.resize(report_length > 0 ? static_cast<std::size_t>(report_length) : 0);
    result.max_rss_kb = reported_peak_kb(report_text);
    if (!stdin_file.empty()) {
        unlink(stdin_file.c_str());
    }
    return result;
}

}  // namespace

ProcessResult run(const Spawn& spawn) {
    return spawn_and_collect(spawn);
}

std::string program_path(std::string_view name) {
    const char* directory = std::getenv("SUITE_BIN_DIR");
    if (directory == nullptr || *directory == '\0') {
        ADD_FAILURE() << "SUITE_BIN_DIR, the directory of the built programs, is not set";
        return "/nonexistent/" + std::string(name);
    }
    return std::string(directory) + "/" + std::string(name);
}

}  // namespace test_support
