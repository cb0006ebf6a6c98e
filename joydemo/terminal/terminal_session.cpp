#include "joydemo/terminal/terminal_session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace joydemo {
namespace {

// What joydemo says when its terminal cannot be set up: the wake-up pipe is part of the
// signal handling, as far as a user can tell.
const char* start_failure_text(terminal::StartStep step) {
    switch (step) {
        case terminal::StartStep::read_terminal_mode:
            return "Die Einstellungen des Terminals sind nicht zu lesen";
        case terminal::StartStep::make_signal_pipe:
        case terminal::StartStep::install_signal_handlers:
            return "Die Signalbehandlung konnte nicht eingerichtet werden";
        case terminal::StartStep::set_terminal_mode:
            return "Das Terminal konnte nicht eingerichtet werden";
    }
    return "Das Terminal konnte nicht eingerichtet werden";
}

}  // namespace

// joydemo has nothing of its own to clean up yet: it ends here, as every facility ends
// it, with status 1 and a message on standard error.
TerminalSession::TerminalSession(int input_fd, int output_fd) try
    : RawSession(input_fd, output_fd, terminal::SessionOptions{.program_name = "joydemo"}) {
} catch (const terminal::SessionStartError& failure) {
    // Ignored on purpose should standard error refuse it: there is nowhere left to say it.
    std::fprintf(stderr, "joydemo: %s: %s\n", start_failure_text(failure.step()),
                 std::strerror(failure.code().value()));
    std::exit(1);
}

}  // namespace joydemo
