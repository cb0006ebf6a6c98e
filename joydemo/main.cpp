// joydemo on Linux: the real devices put together, and the program run over them.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "common/lost_output.h"
#include "common/program_help.h"
#include "common/standard_descriptors.h"
#include "common/terminal/ending_write.h"
#include "common/write_all.h"
#include "joydemo/facilities/facilities.h"
#include "joydemo/linux/joystick_discovery.h"
#include "joydemo/linux/linux_joystick.h"
#include "joydemo/linux/monotonic_clock.h"
#include "joydemo/no_joystick_report.h"
#include "joydemo/program/program.h"
#include "joydemo/terminal/terminal_display.h"
#include "joydemo/terminal/terminal_keyboard.h"
#include "joydemo/terminal/terminal_session.h"
#include "joydemo/terminal/terminal_speaker.h"
#include "joydemo/terminal/terminal_text.h"

namespace {

constexpr long longest_sample_us = 1'000'000;
constexpr int usage_error_status = 2;
// Where sysfs shows the input device behind a js node.
constexpr const char* sysfs_root = "/sys";

// Where joydemo looks: JOYDEMO_DEVICE, else the event and js nodes and joypad's FIFO.
joydemo::JoystickPlaces places_from_environment() {
    return joydemo::joystick_places(std::getenv("JOYDEMO_DEVICE"), std::getenv("XDG_RUNTIME_DIR"),
                                    ::getuid());
}

// The end after a text of the program's own was lost: the exercises' line on standard
// error, and the status that says so where standard error is the place that refused it.
[[noreturn]] void end_for_lost_output(joydemo::TextEncoding encoding) {
    joydemo::write_last_words(suite::lost_output_line, encoding);
    std::exit(suite::lost_output_status);
}

// --list: every place joydemo would look at, what each is and the one it would take, on
// standard output; then the end, as after --help. A list that cannot be written is
// reported as the program's other texts are.
[[noreturn]] void list_places() {
    const joydemo::TextEncoding encoding = joydemo::encoding_from_locale();
    joydemo::SearchOptions options;
    options.sysfs_root = sysfs_root;
    options.look_at_all = true;
    const joydemo::FoundJoystick found = joydemo::find_joystick(places_from_environment(), options);
    const std::string list =
        joydemo::device_list(found, joydemo::StreamForm::of(STDOUT_FILENO, encoding));
    if (!terminal::write_all(STDOUT_FILENO, list)) {
        end_for_lost_output(encoding);
    }
    std::exit(0);
}

// Why a JOYDEMO_SAMPLE_US is refused, in code page 437, or nothing for a good one.
std::optional<std::string_view> sample_us_problem(std::string_view text, long& value) {
    std::string_view digits = text;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return " ist keine ganze Zahl.";
    }
    value = 0;
    for (const char digit : digits) {
        // Saturates instead of overflowing: every larger value is as much too long.
        value = value > longest_sample_us ? value : value * 10 + (digit - '0');
    }
    if (negative && value != 0) {
        return " ist negativ.";
    }
    if (value > longest_sample_us) {
        return " ist l\x84nger als eine Sekunde.";
    }
    return std::nullopt;
}

// JOYDEMO_SAMPLE_US: the duration of one axis sample in microseconds, 0 for none. A
// value that is not a whole number from 0 to one second ends the program before it
// touches the terminal, rather than leave the user wondering at the default.
joydemo::Settings settings_from_environment(const joydemo::StreamForm& error_form) {
    joydemo::Settings settings;
    const char* text = std::getenv("JOYDEMO_SAMPLE_US");
    if (text == nullptr || *text == '\0') {
        return settings;
    }
    long value = 0;
    const std::optional<std::string_view> problem = sample_us_problem(text, value);
    if (!problem) {
        settings.sample_duration = std::chrono::microseconds{value};
        return settings;
    }
    std::string message;
    error_form.append_text(message, "joydemo: JOYDEMO_SAMPLE_US=\"");
    error_form.append_name(message, text);
    error_form.append_text(message, "\"");
    error_form.append_text(message, *problem);
    error_form.append_text(message, " Erlaubt sind 0 bis 1000000 Mikrosekunden.\n");
    joydemo::write_last_words(message);
    std::exit(usage_error_status);
}

// The program's only way out. When it ended without ever showing its screen, it found
// no joystick: the places it tried, and why each failed, go to standard error after the
// program's own lines, which are the PC's and nothing more. A report that standard error
// refuses told the user nothing of why: a lost output, which must not end as a success.
[[noreturn]] void end_run(int status, const joydemo::TerminalDisplay& display,
                          const joydemo::FoundJoystick& found,
                          const joydemo::StreamForm& error_form, joydemo::TextEncoding encoding) {
    if (status == 0 && !display.screen_mode_entered()) {
        const std::string report = joydemo::no_joystick_report(found.tried, error_form);
        if (!terminal::write_all(STDERR_FILENO, report)) {
            end_for_lost_output(encoding);
        }
    }
    std::exit(status);
}

// A second Ctrl+C while the first still waits for an output: the terminal back, and the
// end a Ctrl+C gives any other program.
[[noreturn]] void end_at_second_break() {
    terminal::end_by_signal(SIGINT);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        list_places();
    }
    suite::answer_help_or_version(argc, argv, suite::help::joydemo);
    // /dev/null takes a closed standard descriptor's place opened for reading only: as
    // standard input it is at its end at once, and as an output every write fails, so
    // that text written into a closed output is reported as lost (status 1), as the
    // exercises report it, rather than vanishing. Should even that fail, joydemo goes on
    // as it always has.
    [[maybe_unused]] const bool occupied = suite::occupy_closed_standard_descriptors(O_RDONLY);
    const joydemo::TextEncoding encoding = joydemo::encoding_from_locale();
    const joydemo::StreamForm error_form = joydemo::StreamForm::of(STDERR_FILENO, encoding);
    const joydemo::Settings settings = settings_from_environment(error_form);
    joydemo::SearchOptions search;
    search.sysfs_root = sysfs_root;
    joydemo::FoundJoystick found = joydemo::find_joystick(places_from_environment(), search);

    joydemo::TerminalSession session(STDIN_FILENO, STDOUT_FILENO);
    joydemo::MonotonicClock clock;
    // The display is the end's to ask whether the screen was ever shown.
    joydemo::TerminalDisplay display(session, encoding, [&](int status) {
        end_run(status, display, found, error_form, encoding);
    });
    // The terminal hung up while SIGHUP is ignored: the display finds out whether its
    // output went with it, which ends the program as a lost output (or goes on, on an
    // output that is a file or another terminal still there).
    joydemo::TerminalKeyboard keyboard(STDIN_FILENO, clock, encoding, end_at_second_break,
                                       [&display] { display.terminal_hung_up(); });
    clock.add_wake_source(keyboard, &keyboard);
    clock.add_wake_source(session);
    // A frame that waits for a terminal whose output is stopped still lets the keys in,
    // so that a second Ctrl+C ends the program there as anywhere; and where the program
    // already took its Break and waits to put the terminal back, the next Ctrl+C is the
    // second.
    session.watch_input_while_output_waits([&keyboard, &display] {
        keyboard.on_wake();
        if (display.leaving() && keyboard.take_break_request()) {
            end_at_second_break();
        }
        return keyboard.wake_fd() >= 0 ? terminal::AfterInput::keep_watching
                                       : terminal::AfterInput::stop_watching;
    });
    joydemo::LinuxJoystick joystick(found.path, std::move(found.device), clock, found.rule);
    clock.add_wake_source(joystick, &joystick);
    joydemo::TerminalSpeaker speaker(session);

    joydemo::Facilities facilities(
        joydemo::Devices{
            joystick, clock, keyboard, speaker, display,
            [&](int status) { end_run(status, display, found, error_form, encoding); }},
        settings);
    joydemo::ProgramState state;
    joydemo::run_program(facilities, state);
}
