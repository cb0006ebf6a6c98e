/*
 * Runs a program to its end under peak_rss_probe and gathers its output, exit code and peak
 * memory. The parent prepares input, pipes, environment and arguments, then forks; the child wires
 * up its descriptors and executes the probe, which starts the program. One poll loop feeds the
 * input and drains both outputs, after which the child is reaped and the probe's report read. A
 * single deadline covers the loop and the wait, and passing it kills the whole process group and
 * fails the test.
 */
#include "tests/support/process.h"

#include "tests/support/environment.h"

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
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        ADD_FAILURE() << "mkstemp: " << std::strerror(errno);
        return {};
    }
    std::size_t done = 0;
    // write may take only part of the bytes, so the loop goes on from where the last call stopped.
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    return path;
}

// The probe's report, "peak_rss_kb=<n>", or 0 when it gave none.
long reported_peak_kb(const std::string& report) {
    const std::string marker = "peak_rss_kb=";
    const std::size_t at = report.find(marker);
    if (at == std::string::npos) {
        return 0;
    }
    // strtol stops at the newline: "peak_rss_kb=1840\n" gives 1840.
    return std::strtol(report.c_str() + at + marker.size(), nullptr, 10);
}

using Clock = std::chrono::steady_clock;

// What is left until `deadline` as poll's time-out, 0 once it has passed.
int milliseconds_until(Clock::time_point deadline) {
    // Rounding up keeps 0 for a deadline that has passed: with 0.4 ms left this gives 1, where
    // rounding down would report a time-out too early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() <= 0 ? 0
                             : static_cast<int>(std::min<std::chrono::milliseconds::rep>(
                                   left.count(), std::numeric_limits<int>::max()));
}

void set_nonblocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

ProcessResult spawn_and_collect(const Spawn& spawn) {
    ProcessResult result;
    // A reader that goes away must not kill the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    int in_pipe[2] = {-1, -1};
    int out_pipe[2] = {-1, -1};
    int err_pipe[2] = {-1, -1};
    std::string stdin_file;
    if (spawn.kind == StdinKind::pipe && pipe(in_pipe) != 0) {
        ADD_FAILURE() << "pipe";
        return result;
    }
    if (spawn.kind == StdinKind::file) {
        stdin_file = temporary_file_with(spawn.input);
    }
    int report_pipe[2] = {-1, -1};
    if ((spawn.stdout_path.empty() && pipe(out_pipe) != 0) || pipe(err_pipe) != 0 ||
        pipe(report_pipe) != 0) {
        ADD_FAILURE() << "pipe";
        return result;
    }

    // The pointer arrays refer to the strings in env and argv_strings, so both must stay unchanged
    // until execve. The probe comes first and the program second, because the probe executes its
    // own first argument and hands on the rest.
    auto env = merged_environment(spawn.env);
    auto envp = exec_pointers(env);
    std::vector<std::string> argv_strings{program_path("peak_rss_probe"), spawn.program};
    argv_strings.insert(argv_strings.end(), spawn.args.begin(), spawn.args.end());
    auto argv = exec_pointers(argv_strings);

    const pid_t child = fork();
    if (child == 0) {
        // A group of its own, so that a time-out ends the program under the probe too.
        setpgid(0, 0);
        if (spawn.kind == StdinKind::pipe) {
            dup2(in_pipe[0], 0);
        } else if (spawn.kind == StdinKind::file) {
            const int fd = open(stdin_file.c_str(), O_RDONLY);
            dup2(fd, 0);
            close(fd);
        } else {
            close(0);
        }
        if (spawn.stdout_path.empty()) {
            dup2(out_pipe[1], 1);
        } else {
            // If standard input was closed above, open may return descriptor 0; closing it after
            // the dup2 leaves the program without standard input, as asked.
            const int fd = open(spawn.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            close(fd);
        }
        dup2(err_pipe[1], 2);
        // The child must not keep the write end of its own input pipe, or the program would never
        // see end of file. The test for fd > 2 passes over the -1 of a pipe that was not made and
        // spares the standard streams.
        for (int fd :
             {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
            if (fd > 2) {
                close(fd);
            }
        }
        // The probe reports on descriptor 3.
        close(report_pipe[0]);
        // This follows the closing of the other pipe ends, since one of them may have been
        // descriptor 3 and closing it later would close the report.
        if (report_pipe[1] != 3) {
            dup2(report_pipe[1], 3);
            close(report_pipe[1]);
        }
        execve(argv_strings[0].c_str(), argv.data(), envp.data());
        std::perror("execve");
        _exit(127);
    }

    // The parent gives up its copies of the child's ends; while it held a write end, reading that
    // pipe would never reach end of file.
    close(report_pipe[1]);
    int to_child = -1;
    if (spawn.kind == StdinKind::pipe) {
        close(in_pipe[0]);
        to_child = in_pipe[1];
        // A blocking write of a large input could stall here while the program stalls on a full
        // output pipe that nobody drains.
        set_nonblocking(to_child);
    }
    if (spawn.stdout_path.empty()) {
        close(out_pipe[1]);
        set_nonblocking(out_pipe[0]);
    }
    close(err_pipe[1]);
    set_nonblocking(err_pipe[0]);

    int from_out = spawn.stdout_path.empty() ? out_pipe[0] : -1;
    int from_err = err_pipe[0];
    std::size_t written = 0;
    if (to_child >= 0 && spawn.input.empty()) {
        close(to_child);
        to_child = -1;
    }
    const auto deadline = Clock::now() + spawn.timeout;
    bool timed_out = false;
    char buffer[65536];
    while (to_child >= 0 || from_out >= 0 || from_err >= 0) {
        const auto left = milliseconds_until(deadline);
        if (left == 0) {
            timed_out = true;
            break;
        }
        // poll skips negative descriptors, so a closed stream keeps its place in the array as -1.
        pollfd fds[3] = {{to_child, POLLOUT, 0}, {from_out, POLLIN, 0}, {from_err, POLLIN, 0}};
        if (poll(fds, 3, left) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (to_child >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const ssize_t n =
                write(to_child, spawn.input.data() + written, spawn.input.size() - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            }
            // EAGAIN only means the pipe is full for now. Another error, such as EPIPE from a
            // program that stopped reading, drops the rest of the input without failing the run.
            if ((n < 0 && errno != EAGAIN) || written == spawn.input.size()) {
                close(to_child);
                to_child = -1;
            }
        }
        // A hang-up counts as readable because output may still be buffered; the stream is closed
        // only when read returns 0 or a real error.
        for (int which : {1, 2}) {
            int& fd = which == 1 ? from_out : from_err;
            if (fd < 0 || (fds[which].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                (which == 1 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EAGAIN) {
                close(fd);
                fd = -1;
            }
        }
    }

    for (int fd : {to_child, from_out, from_err}) {
        if (fd >= 0) {
            close(fd);
        }
    }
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
        // The negative number addresses the child's process group. The blocking wait then reaps
        // the child and fills in status for the exit code below.
        kill(-child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        ADD_FAILURE() << spawn.program << " did not end within " << spawn.timeout.count()
                      << " ms and was killed (Spawn::timeout)";
    }
    // A death by signal becomes a negative number, for example -9 for SIGKILL; the probe passes on
    // the program's signal by raising it on itself.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    std::string report(64, '\0');
    // The probe writes its line before it ends, so the report is already in the pipe; a probe that
    // wrote none yields end of file and a peak of 0.
    const ssize_t report_length = read(report_pipe[0], report.data(), report.size());
    close(report_pipe[0]);
    report.resize(report_length > 0 ? static_cast<std::size_t>(report_length) : 0);
    result.max_rss_kb = reported_peak_kb(report);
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
