#include "tests/support/spawn.h"

#include "tests/support/child_side.h"
#include "tests/support/environment.h"
#include "tests/support/reaping.h"

#include "common/unique_fd.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace test_support {
namespace {

[[noreturn]] void throw_system_error(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

struct Pipe {
    suite::UniqueFd read;
    suite::UniqueFd write;
};

// Both ends close on exec, so that the program holds only the ends the child puts in its
// place (hand_down) and the child has nothing else to close.
Pipe open_pipe() {
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0) {
        throw_system_error("pipe");
    }
    return Pipe{suite::UniqueFd(ends[0]), suite::UniqueFd(ends[1])};
}

// Standard input as a regular file, removed when the run is over. Under the temporary
// directory the environment names (TMPDIR), as TemporaryDirectory's are, so that a run
// given a directory of its own leaves nothing elsewhere.
class StdinFile {
  public:
    StdinFile() = default;
    explicit StdinFile(std::string_view bytes)
        : path_((std::filesystem::temp_directory_path() / "test-stdin-XXXXXX").string()) {
        const suite::UniqueFd file(mkostemp(path_.data(), O_CLOEXEC));
        if (!file) {
            path_.clear();
            throw_system_error("mkstemp");
        }
        while (!bytes.empty()) {
            const ssize_t n = write(file.get(), bytes.data(), bytes.size());
            if (n <= 0) {
                throw_system_error("writing standard input's file " + path_);
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    ~StdinFile() {
        if (!path_.empty()) {
            unlink(path_.c_str());
        }
    }
    StdinFile(const StdinFile&) = delete;
    StdinFile& operator=(const StdinFile&) = delete;
    StdinFile(StdinFile&&) = delete;
    StdinFile& operator=(StdinFile&&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Every descriptor of a run, made before the fork. A stream `spawn` does not ask for is
// left unopened.
struct Streams {
    Pipe in;
    Pipe out;
    Pipe err = open_pipe();
    // The probe's peak memory report.
    Pipe report = open_pipe();
    std::unique_ptr<StdinFile> stdin_file;

    explicit Streams(const Spawn& spawn) {
        if (spawn.kind == StdinKind::pipe) {
            in = open_pipe();
        } else if (spawn.kind == StdinKind::file) {
            stdin_file = std::make_unique<StdinFile>(spawn.input);
        }
        if (spawn.stdout_path.empty()) {
            out = open_pipe();
        }
    }

    // The child's ends are the program's alone: it must see the end of its input, and
    // the test the end of its output, when the other side closes.
    void close_program_ends() {
        in.read.reset();
        out.write.reset();
        err.write.reset();
        report.write.reset();
    }
};

// The probe's command line and the environment, as execve takes them: made before the
// fork, since the child may not allocate.
class ExecLine {
  public:
    explicit ExecLine(const Spawn& spawn) : env_(merged_environment(spawn.env)) {
        arguments_ = {built_program_path("peak_rss_probe"), spawn.program};
        arguments_.insert(arguments_.end(), spawn.args.begin(), spawn.args.end());
        argv_ = exec_pointers(arguments_);
        envp_ = exec_pointers(env_);
    }
    ExecLine(const ExecLine&) = delete;
    ExecLine& operator=(const ExecLine&) = delete;

    char* const* argv() const { return argv_.data(); }
    char* const* envp() const { return envp_.data(); }

  private:
    std::vector<std::string> arguments_;
    std::vector<std::string> env_;
    std::vector<char*> argv_;
    std::vector<char*> envp_;
};

// From here to become_program, all runs in the child, which until exec makes only
// async-signal-safe calls (child_side.h): nothing allocates.

// Ends the child before exec: a program started on the test's own descriptor in place
// of the one asked for would write into the test's log or read the test's input.
[[noreturn]] void abandon_child(const char* what, const char* path) {
    say_in_child({"cannot open ", what, " ", path, "\n"});
    _exit(127);
}

void redirect_stdout(const Spawn& spawn, const Streams& streams) {
    if (spawn.stdout_path.empty()) {
        hand_down(streams.out.write.get(), 1);
        return;
    }
    const int file =
        open(spawn.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) {
        abandon_child("standard output", spawn.stdout_path.c_str());
    }
    hand_down(file, 1);
}

void redirect_stdin(const Spawn& spawn, const Streams& streams) {
    if (spawn.kind == StdinKind::pipe) {
        hand_down(streams.in.read.get(), 0);
    } else if (spawn.kind == StdinKind::file) {
        const char* path = streams.stdin_file->path().c_str();
        const int file = open(path, O_RDONLY | O_CLOEXEC);
        if (file < 0) {
            abandon_child("standard input", path);
        }
        hand_down(file, 0);
    } else {
        close(0);
    }
}

// The child becomes the probe, and through it the program, on the descriptors `spawn`
// asks for.
[[noreturn]] void become_program(const Spawn& spawn, const Streams& streams, const ExecLine& line) {
    // A group of its own, so that a time-out ends the program under the probe too.
    setpgid(0, 0);
    // Standard error first, so that a redirection that fails is told there.
    hand_down(streams.err.write.get(), 2);
    redirect_stdout(spawn, streams);
    redirect_stdin(spawn, streams);
    // The probe reports on descriptor 3.
    hand_down(streams.report.write.get(), 3);
    execve(line.argv()[0], line.argv(), line.envp());
    say_in_child({"cannot start ", line.argv()[0], "\n"});
    _exit(127);
}

void set_nonblocking(const suite::UniqueFd& fd) {
    if (fd) {
        fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
    }
}

// Writes what the program's input pipe takes of `input` from `written` on; the pipe is
// closed once all is written or the program will take no more.
void feed(suite::UniqueFd& to_child, std::string_view input, std::size_t& written) {
    const ssize_t n = write(to_child.get(), input.data() + written, input.size() - written);
    if (n > 0) {
        written += static_cast<std::size_t>(n);
    }
    if ((n < 0 && errno != EAGAIN) || written == input.size()) {
        to_child.reset();
    }
}

// Appends what `from` holds to `into`; `from` is closed at its end.
void drain(suite::UniqueFd& from, std::string& into) {
    char buffer[65536];
    const ssize_t n = read(from.get(), buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EAGAIN) {
        from.reset();
    }
}

// Feeds `input` to the program and collects what it writes until all three streams are
// done, or false once `deadline` has passed. Every stream is closed on return, so that
// a program still writing meets the end of its reader rather than a full pipe.
bool pump_streams(Streams& streams, std::string_view input, Clock::time_point deadline,
                  ProcessResult& result) {
    suite::UniqueFd to_child = std::move(streams.in.write);
    suite::UniqueFd from_out = std::move(streams.out.read);
    suite::UniqueFd from_err = std::move(streams.err.read);
    for (const auto* fd : {&to_child, &from_out, &from_err}) {
        set_nonblocking(*fd);
    }
    std::size_t written = 0;
    if (input.empty()) {
        to_child.reset();
    }
    while (to_child || from_out || from_err) {
        const int left = milliseconds_until(deadline);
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
            feed(to_child, input, written);
        }
        if (from_out && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            drain(from_out, result.out);
        }
        if (from_err && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            drain(from_err, result.err);
        }
    }
    return true;
}

// The program's wait status. The streams may close before the program ends; the time
// limit holds for both, and past it the probe's group is killed.
int reap_program(pid_t child, const Spawn& spawn, bool collected, Clock::time_point deadline,
                 ProcessResult& result) {
    if (collected) {
        if (const auto status = reap_by(child, deadline)) {
            return *status;
        }
    }
    result.failure = spawn.program + " did not end within " +
                     std::to_string(spawn.timeout.count()) + " ms and was killed (Spawn::timeout)";
    return kill_and_reap(child, -child);
}

// The probe's report, "peak_rss_kb=<n>", or 0 when it gave none.
long read_peak_rss(const suite::UniqueFd& report) {
    std::string text(64, '\0');
    const ssize_t length = read(report.get(), text.data(), text.size());
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    const std::string marker = "peak_rss_kb=";
    const std::size_t at = text.find(marker);
    if (at == std::string::npos) {
        return 0;
    }
    return std::strtol(text.c_str() + at + marker.size(), nullptr, 10);
}

}  // namespace

ProcessResult spawn_and_collect(const Spawn& spawn) {
    ProcessResult result;
    // A reader that goes away must not kill the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        Streams streams(spawn);
        const ExecLine line(spawn);
        const pid_t child = fork();
        if (child == 0) {
            become_program(spawn, streams, line);
        }
        if (child < 0) {
            throw_system_error("fork");
        }
        streams.close_program_ends();
        const auto deadline = Clock::now() + spawn.timeout;
        const bool collected = pump_streams(streams, spawn.input, deadline, result);
        result.exit_code = exit_code_of(reap_program(child, spawn, collected, deadline, result));
        result.max_rss_kb = read_peak_rss(streams.report.read);
    } catch (const std::exception& error) {
        result.failure = error.what();
    }
    return result;
}

std::string built_program_path(std::string_view name) {
    const char* directory = std::getenv("SUITE_BIN_DIR");
    if (directory == nullptr || *directory == '\0') {
        throw std::runtime_error("SUITE_BIN_DIR, the directory of the built programs, is not set");
    }
    return std::string(directory) + "/" + std::string(name);
}

}  // namespace test_support
