#include "tests/support/pty.h"

#include "tests/support/environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;

// openpty and forkpty take no flags. A program the test starts must hold no end of a
// terminal the test holds: that terminal would then not hang up while the program lives.
void keep_from_programs(int fd) {
    fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    int controller = -1;
    int terminal = -1;
    if (openpty(&controller, &terminal, nullptr, nullptr, &size) != 0) {
        ADD_FAILURE() << "openpty: " << std::strerror(errno);
        return;
    }
    controller_.reset(controller);
    terminal_.reset(terminal);
    keep_from_programs(controller);
    keep_from_programs(terminal);
}

PseudoTerminal::~PseudoTerminal() {
    hang_up();
}

void PseudoTerminal::hang_up() {
    controller_.reset();
}

std::string PseudoTerminal::take_output() {
    std::string out;
    char bytes[4096];
    pollfd readable{controller_.get(), POLLIN, 0};
    while (poll(&readable, 1, 100) > 0) {
        const ssize_t count = read(controller_.get(), bytes, sizeof bytes);
        if (count <= 0) {
            break;
        }
        out.append(bytes, static_cast<std::size_t>(count));
    }
    return out;
}

void PseudoTerminal::type(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(controller_.get(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ADD_FAILURE() << "write to terminal: " << std::strerror(errno);
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

termios PseudoTerminal::mode() const {
    termios current{};
    tcgetattr(terminal_.get(), &current);
    return current;
}

bool same_mode(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

PtySession::PtySession(const std::string& program, const std::vector<std::string>& extra_env,
                       tcflag_t cleared_output_modes, const std::vector<std::string>& args) {
    auto env = merged_environment(extra_env);
    auto envp = exec_pointers(env);
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), args.begin(), args.end());
    auto argv = exec_pointers(arguments);

    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    child_ = forkpty(&master, nullptr, nullptr, &size);
    if (child_ == 0) {
        termios modes{};
        if (cleared_output_modes != 0 && tcgetattr(STDIN_FILENO, &modes) == 0) {
            modes.c_oflag &= ~cleared_output_modes;
            tcsetattr(STDIN_FILENO, TCSANOW, &modes);
        }
        execve(program.c_str(), argv.data(), envp.data());
        std::perror("execve");
        _exit(127);
    }
    if (child_ < 0) {
        ADD_FAILURE() << "forkpty: " << std::strerror(errno);
        return;
    }
    master_.reset(master);
    keep_from_programs(master);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
    if (child_ > 0 && !reaped_) {
        kill(child_, SIGKILL);
        waitpid(child_, &status_, 0);
    }
}

void PtySession::pump(std::chrono::milliseconds wait) {
    if (!master_) {
        return;
    }
    pollfd fd{master_.get(), POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(wait.count())) <= 0) {
        return;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(master_.get(), buffer, sizeof buffer);
        if (n <= 0) {
            return;
        }
        output_.append(buffer, static_cast<std::size_t>(n));
    }
}

bool PtySession::wait_for(std::string_view text, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (output_.find(text) == std::string::npos) {
        if (Clock::now() >= deadline) {
            return false;
        }
        pump(std::chrono::milliseconds(20));
    }
    return true;
}

void PtySession::type(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(master_.get(), bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            ADD_FAILURE() << "write to terminal: " << std::strerror(errno);
            return;
        } else {
            pump(std::chrono::milliseconds(5));
        }
    }
}

int PtySession::wait_exit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!reaped_) {
        const pid_t done = waitpid(child_, &status_, WNOHANG);
        if (done == child_) {
            reaped_ = true;
            break;
        }
        if (Clock::now() >= deadline) {
            kill(child_, SIGKILL);
            waitpid(child_, &status_, 0);
            reaped_ = true;
            pump(std::chrono::milliseconds(0));
            return -1000;
        }
        pump(std::chrono::milliseconds(20));
    }
    // What the program wrote just before its end is still in the terminal.
    pump(std::chrono::milliseconds(50));
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -WTERMSIG(status_);
}

void PtySession::set_output_stopped(bool stopped) {
    // The flow of the terminal side, which the program writes to: the controlling side's
    // own tcflow would stop what is typed instead.
    const char* name = ptsname(master_.get());
    const suite::UniqueFd terminal(
        name != nullptr ? open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1);
    if (!terminal || tcflow(terminal.get(), stopped ? TCOOFF : TCOON) != 0) {
        ADD_FAILURE() << "tcflow: " << std::strerror(errno);
    }
}

bool PtySession::is_waiting_for_input(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    const std::string wchan_path = "/proc/" + std::to_string(child_) + "/wchan";
    const std::string stat_path = "/proc/" + std::to_string(child_) + "/stat";
    for (;;) {
        std::ifstream wchan(wchan_path);
        std::string where;
        std::getline(wchan, where);
        std::ifstream stat(stat_path);
        std::string stat_line;
        std::getline(stat, stat_line);
        // The state letter follows the command name in parentheses.
        const auto close_paren = stat_line.rfind(')');
        const char state = close_paren != std::string::npos && close_paren + 2 < stat_line.size()
                               ? stat_line[close_paren + 2]
                               : '?';
        if (state == 'S' &&
            (where.find("tty") != std::string::npos ||
             where.find("wait_woken") != std::string::npos || where == "0" || where.empty())) {
            // Some kernels hide the wait channel; a sleeping child that has printed
            // everything and has no other reason to sleep is then taken as reading.
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        pump(std::chrono::milliseconds(20));
    }
}

}  // namespace test_support
