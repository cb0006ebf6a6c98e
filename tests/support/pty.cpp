/*
 * Puts the classes of pseudo_terminal.h behind an optional, so that an exception while opening,
 * starting or typing becomes a non-fatal test failure. When construction fails the optional stays
 * empty, and later calls return a neutral value or do nothing, except set_output_stopped, which
 * reports a failure again.
 */
#include "tests/support/pty.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <fcntl.h>
#include <termios.h>

namespace test_support {

PseudoTerminal::PseudoTerminal() {
    try {
        pair_.emplace();
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
}

std::string PseudoTerminal::take_output() {
    return pair_ ? pair_->take_output() : std::string();
}

void PseudoTerminal::type(std::string_view bytes) {
    try {
        if (pair_) {
            pair_->type(bytes);
        }
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
}

termios PseudoTerminal::mode() const {
    return pair_ ? pair_->mode() : termios{};
}

void PseudoTerminal::hang_up() {
    if (pair_) {
        pair_->hang_up();
    }
}

PtySession::PtySession(const std::string& program, const std::vector<std::string>& extra_env,
                       tcflag_t cleared_output_modes, const std::vector<std::string>& args) {
    try {
        // The size is not named here, so it keeps the 80x25 defaults. A name missing from PATH
        // throws at this point; a file that cannot be executed shows up later as exit status 127.
        program_.emplace(TerminalSpawn{.program = program,
                                       .args = args,
                                       .env = extra_env,
                                       .cleared_output_modes = cleared_output_modes});
    } catch (const std::exception& error) {
        ADD_FAILURE() << "starting " << program << " on a terminal: " << error.what();
    }
}

bool PtySession::wait_for(std::string_view text, std::chrono::milliseconds timeout) {
    return program_ && program_->wait_for(text, timeout);
}

void PtySession::type(std::string_view bytes) {
    try {
        if (program_) {
            program_->type(bytes);
        }
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
}

const std::string& PtySession::output() const {
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const std::string nothing;
    return program_ ? program_->output() : nothing;
}

int PtySession::wait_exit(std::chrono::milliseconds timeout) {
    // Lies outside both real ranges, exit statuses 0 to 255 and small negated signal numbers; a
    // program that never started gives it too.
    constexpr int timed_out = -1000;
    if (!program_) {
        return timed_out;
    }
    return program_->wait_exit(timeout).value_or(timed_out);
}

void PtySession::set_output_stopped(bool stopped) {
    // The flow of the terminal side, which the program writes to: the controlling side's
    // own tcflow would stop what is typed instead.
    const char* name = program_ ? ptsname(program_->controller_fd()) : nullptr;
    // The stop belongs to the terminal and not to this descriptor, so it lasts after the
    // descriptor closes. O_NOCTTY keeps the test from acquiring the terminal as its own.
    const suite::UniqueFd terminal(
        name != nullptr ? open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1);
    if (!terminal || tcflow(terminal.get(), stopped ? TCOOFF : TCOON) != 0) {
        ADD_FAILURE() << "tcflow: " << std::strerror(errno);
    }
}

bool PtySession::is_waiting_for_input(std::chrono::milliseconds timeout) {
    return program_ && program_->is_waiting_for_input(timeout);
}

}  // namespace test_support
