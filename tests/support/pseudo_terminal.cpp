/*
 * Opens pseudo-terminals, starts programs on them and gathers what they print. open_terminal makes
 * both ends; TerminalPair keeps them for code in the caller's own process, while start_on_terminal
 * forks, hands the terminal end to the child and returns the controlling end with the pid.
 * TerminalProgram builds on that: its waits read through pump, which appends to output_, so a
 * program is not stalled by a full terminal meanwhile. The process is reaped once, by wait_exit or
 * else by the destructor, and reaped_ keeps the two apart.
 */
#include "tests/support/pseudo_terminal.h"

#include "tests/support/child_side.h"
#include "tests/support/environment.h"
#include "tests/support/reaping.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace test_support {
namespace {

[[noreturn]] void throw_system_error(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Where execvp would find `name`, looked up in the parent: execvp itself is not
// async-signal-safe. The caller's PATH, not the one in TerminalSpawn::env, as execvp's.
std::string on_path(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return name;
    }
    const char* path = std::getenv("PATH");
    std::string_view directories = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    // Takes one directory per turn, up to the next colon or the end of the list. An empty entry
    // means the current directory: with PATH ":/bin" the name "ls" is tried as "./ls", then as
    // "/bin/ls".
    while (true) {
        const auto colon = directories.find(':');
        const std::string_view directory = directories.substr(0, colon);
        const std::string candidate =
            (directory.empty() ? std::string(".") : std::string(directory)) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (colon == std::string_view::npos) {
            throw std::runtime_error(name + " is not on PATH");
        }
        directories.remove_prefix(colon + 1);
    }
}

// The child's way to its program, async-signal-safe (child_side.h): a session of its own
// with the terminal as its controlling terminal and its three standard streams, as a
// terminal emulator starts a shell.
[[noreturn]] void become_terminal_program(int terminal, tcflag_t cleared_output_modes,
                                          const char* path, char* const* argv, char* const* envp) {
    // Only a session leader without a controlling terminal can acquire one, so the new session has
    // to come before TIOCSCTTY.
    setsid();
    ioctl(terminal, TIOCSCTTY, 0);
    for (const int target : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        hand_down(terminal, target);
    }
    termios modes{};
    // Changed before the exec, so the program's first byte already goes out under these modes:
    // with ONLCR cleared, "\n" reaches the controlling side without a "\r" before it.
    if (cleared_output_modes != 0 && tcgetattr(STDIN_FILENO, &modes) == 0) {
        modes.c_oflag &= ~cleared_output_modes;
        tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    }
    execve(path, argv, envp);
    say_in_child({"cannot start ", path, "\n"});
    _exit(127);
}

// One look at where `pid` sleeps: in a read of its terminal, as far as the kernel shows.
bool sleeps_reading_terminal(pid_t pid) {
    std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
    std::string where;
    std::getline(wchan, where);
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string stat_line;
    std::getline(stat, stat_line);
    // The state letter follows the command name in parentheses.
    const auto close_paren = stat_line.rfind(')');
    // The command name may itself hold parentheses, hence the search from the end: in "42 (a) b) S
    // 1" the last one follows b, and two characters on stands S. A stat file that cannot be read
    // leaves the line empty and gives '?'.
    const char state = close_paren != std::string::npos && close_paren + 2 < stat_line.size()
                           ? stat_line[close_paren + 2]
                           : '?';
    // Some kernels hide the wait channel; a sleeping child that has printed everything
    // and has no other reason to sleep is then taken as reading.
    return state == 'S' &&
           (where.find("tty") != std::string::npos ||
            where.find("wait_woken") != std::string::npos || where == "0" || where.empty());
}

}  // namespace

TerminalEnds open_terminal(unsigned short columns, unsigned short rows) {
    TerminalEnds ends;
    ends.controller.reset(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!ends.controller || grantpt(ends.controller.get()) != 0 ||
        unlockpt(ends.controller.get()) != 0) {
        throw_system_error("opening a pseudo-terminal");
    }
    char name[128];
    if (ptsname_r(ends.controller.get(), name, sizeof name) != 0) {
        throw_system_error("ptsname");
    }
    ends.terminal.reset(open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!ends.terminal) {
        throw_system_error(std::string("open ") + name);
    }
    winsize size{};
    size.ws_col = columns;
    size.ws_row = rows;
    if (ioctl(ends.terminal.get(), TIOCSWINSZ, &size) != 0) {
        throw_system_error("setting the terminal's size");
    }
    return ends;
}

// Compares the four flag words and the control characters; line speeds are left out.
bool same_mode(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

TerminalPair::TerminalPair() : ends_(open_terminal()) {}

std::string TerminalPair::take_output() {
    std::string out;
    char bytes[4096];
    pollfd readable{ends_.controller.get(), POLLIN, 0};
    // The 100 ms start again after each chunk, so steady output keeps the loop going and a pause
    // ends it. A failed read, as after the last terminal end has closed, ends it too.
    while (poll(&readable, 1, 100) > 0) {
        const ssize_t count = read(ends_.controller.get(), bytes, sizeof bytes);
        if (count <= 0) {
            break;
        }
        out.append(bytes, static_cast<std::size_t>(count));
    }
    return out;
}

void TerminalPair::type(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(ends_.controller.get(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw_system_error("write to terminal");
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

termios TerminalPair::mode() const {
    termios current{};
    tcgetattr(ends_.terminal.get(), &current);
    return current;
}

ProgramOnTerminal start_on_terminal(const TerminalSpawn& spawn) {
    // Everything that allocates or can throw for a bad name happens before the fork, since the
    // child may make only async-signal-safe calls. The strings in env and arguments must stay
    // unchanged until then, because envp and argv point into them.
    const std::string path = on_path(spawn.program);
    auto env = merged_environment(spawn.env);
    auto envp = exec_pointers(env);
    std::vector<std::string> arguments{spawn.program};
    arguments.insert(arguments.end(), spawn.args.begin(), spawn.args.end());
    auto argv = exec_pointers(arguments);
    TerminalEnds ends = open_terminal(spawn.columns, spawn.rows);

    ProgramOnTerminal program;
    program.pid = fork();
    if (program.pid == 0) {
        become_terminal_program(ends.terminal.get(), spawn.cleared_output_modes, path.c_str(),
                                argv.data(), envp.data());
    }
    if (program.pid < 0) {
        throw_system_error("fork");
    }
    program.controller = std::move(ends.controller);
    // pump reads until nothing is left and type waits for room by seeing EAGAIN; on a blocking
    // descriptor either could hang. The parent's terminal end closes when `ends` goes out of
    // scope, so the terminal hangs up once the program's side lets go of it.
    fcntl(program.controller.get(), F_SETFL, fcntl(program.controller.get(), F_GETFL) | O_NONBLOCK);
    return program;
}

TerminalProgram::TerminalProgram(const TerminalSpawn& spawn) : program_(start_on_terminal(spawn)) {}

TerminalProgram::~TerminalProgram() {
    // After reaping, the pid may belong to another process, so it must not be signalled again.
    if (!reaped_) {
        kill_and_reap(program_.pid, program_.pid);
    }
}

void TerminalProgram::pump(std::chrono::milliseconds wait) {
    pollfd fd{program_.controller.get(), POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(wait.count())) <= 0) {
        return;
    }
    char buffer[4096];
    // Drains the terminal after a single wait. An empty terminal (EAGAIN), an end of file and a
    // hang-up (EIO) all just stop the reading.
    for (;;) {
        const ssize_t n = read(program_.controller.get(), buffer, sizeof buffer);
        if (n <= 0) {
            return;
        }
        output_.append(buffer, static_cast<std::size_t>(n));
    }
}

bool TerminalProgram::wait_for(std::string_view text, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // Searches all output since the start, so text split over two reads is found, but an earlier
    // occurrence also counts: a second identical prompt cannot be told from the first. The
    // program's end does not cut the wait short.
    while (output_.find(text) == std::string::npos) {
        if (Clock::now() >= deadline) {
            return false;
        }
        pump(std::chrono::milliseconds(20));
    }
    return true;
}

void TerminalProgram::type(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(program_.controller.get(), bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            throw_system_error("write to terminal");
        } else {
            // The terminal's input is full while the program's output fills up unread.
            pump(std::chrono::milliseconds(5));
        }
    }
}

std::optional<int> TerminalProgram::wait_exit(std::chrono::milliseconds timeout) {
    // A later call skips the waiting and answers from the stored status, even after a time-out,
    // when it gives the killed program's code instead of nothing.
    if (!reaped_) {
        // The output is read during the wait, because a program blocked on writing to a full
        // terminal would never reach its end.
        const auto status = reap_by(program_.pid, Clock::now() + timeout,
                                    [this] { pump(std::chrono::milliseconds(20)); });
        reaped_ = true;
        if (!status) {
            status_ = kill_and_reap(program_.pid, program_.pid);
            pump(std::chrono::milliseconds(0));
            return std::nullopt;
        }
        status_ = *status;
    }
    // What the program wrote just before its end is still in the terminal.
    pump(std::chrono::milliseconds(50));
    return exit_code_of(status_);
}

bool TerminalProgram::is_waiting_for_input(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!sleeps_reading_terminal(program_.pid)) {
        if (Clock::now() >= deadline) {
            return false;
        }
        pump(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace test_support
