// joydemo on Linux: the real devices put together, and the program run over them.
#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "joydemo/facilities/facilities.h"
#include "joydemo/linux/linux_joystick.h"
#include "joydemo/linux/linux_speaker.h"
#include "joydemo/linux/monotonic_clock.h"
#include "joydemo/program/program.h"
#include "joydemo/terminal/terminal_display.h"
#include "joydemo/terminal/terminal_keyboard.h"
#include "joydemo/terminal/terminal_session.h"
#include "joydemo/terminal/terminal_text.h"

namespace {

constexpr long longest_sample_us = 1'000'000;

// JOYDEMO_SAMPLE_US: the duration of one axis sample in microseconds, 0 for none. A
// value that is not a plain number in range leaves the default.
joydemo::Settings settings_from_environment() {
    joydemo::Settings settings;
    const char* text = std::getenv("JOYDEMO_SAMPLE_US");
    if (text == nullptr || *text == '\0') {
        return settings;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end == '\0' && value >= 0 && value <= longest_sample_us) {
        settings.sample_duration = std::chrono::microseconds{value};
    }
    return settings;
}

std::string joystick_path() {
    const char* path = std::getenv("JOYDEMO_DEVICE");
    return path != nullptr && *path != '\0' ? path : joydemo::default_joystick_device;
}

[[noreturn]] void exit_process(int status) {
    std::exit(status);
}

// A standard descriptor that was closed would be handed out again by the next open and
// the joystick or a pipe would pose as the keyboard or the screen. /dev/null takes its
// place: as standard input it is at its end at once.
void occupy_closed_standard_descriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            open("/dev/null", O_RDWR);
        }
    }
}

}  // namespace

int main() {
    occupy_closed_standard_descriptors();
    const joydemo::TextEncoding encoding = joydemo::encoding_from_locale();
    joydemo::TerminalSession session(STDIN_FILENO, STDOUT_FILENO);
    joydemo::MonotonicClock clock;
    joydemo::TerminalKeyboard keyboard(STDIN_FILENO, clock, encoding);
    clock.add_wake_source(keyboard);
    clock.add_wake_source(session);
    joydemo::LinuxJoystick joystick(joystick_path(), clock);
    clock.add_wake_source(joystick, &joystick);
    joydemo::LinuxSpeaker speaker(session);
    joydemo::TerminalDisplay display(session, encoding, exit_process);

    joydemo::Facilities facilities(
        joydemo::Devices{joystick, clock, keyboard, speaker, display, exit_process},
        settings_from_environment());
    joydemo::ProgramState state;
    joydemo::run_program(facilities, state);
}
