/*
 * Turns the command line into one of three results: the settings for a run, a request for help or
 * version, or a usage error. A single pass from left to right returns at the first argument that
 * settles the answer, so `--hepl --help` is an error while `--help --hepl` asks for help. Rules
 * that join two options wait until the pass is over, so the options may come in either order. The
 * help and version texts are built apart from the parsing, which only says which one is wanted.
 */
#include "joypad/options.h"

#include <array>
#include <string_view>
#include <utility>

#include "common/help_and_version.h"

namespace joypad {
namespace {

// An option that takes a file: `--record FILE` or `--record=FILE`.
struct FileOption {
    std::string_view name;
    // A pointer to member, so that one loop in parse_command_line can fill whichever setting the
    // matching row names.
    std::optional<std::string> RunOptions::*field;
};

constexpr std::array file_options{FileOption{"--record", &RunOptions::record_file},
                                  FileOption{"--replay", &RunOptions::replay_file}};

}  // namespace

ParsedCommandLine parse_command_line(std::span<const char* const> arguments) {
    RunOptions options;
    bool path_given = false;
    bool options_ended = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
        // After `--` even `--help` is a path. Before it a lone `-` counts as an option and ends as
        // an unknown one, while "" has no dash and goes on to the empty-path check.
        if (options_ended || !argument.starts_with('-')) {
            if (path_given) {
                return UsageError{"only one FIFO path may be given"};
            }
            options.fifo_path = argument;
            // An empty path would quietly mean the default one.
            if (options.fifo_path.empty()) {
                return UsageError{"the FIFO path is empty"};
            }
            path_given = true;
            continue;
        }
        if (argument == "--") {
            options_ended = true;
            continue;
        }
        if (argument == "--help") {
            return InfoRequest::help;
        }
        if (argument == "--version") {
            return InfoRequest::version;
        }
        if (argument == "--loop") {
            options.loop = true;
            continue;
        }
        bool known = false;
        for (const FileOption& option : file_options) {
            std::optional<std::string> file;
            if (argument == option.name) {
                // A following option is never taken for the file: `--record --loop`
                // would otherwise create a file named --loop.
                if (index + 1 == arguments.size() ||
                    std::string_view(arguments[index + 1]).starts_with('-')) {
                    return UsageError{
                        std::string(option.name) + " needs a file (write ./-name or " +
                        std::string(option.name) + "=-name for one that begins with -)"};
                }
                // Steps past the value as well, or the loop would read it again as the FIFO path.
                file = arguments[++index];
            } else if (argument.starts_with(option.name) &&
                       argument.substr(option.name.size()).starts_with('=')) {
                file = std::string(argument.substr(option.name.size() + 1));
            } else {
                continue;
            }
            // Catches both `--record=` and `--record ""`.
            if (file->empty()) {
                return UsageError{std::string(option.name) + " needs a file"};
            }
            // An option given twice keeps its last file.
            options.*option.field = std::move(file);
            known = true;
            break;
        }
        if (!known) {
            return UsageError{"unknown option " + std::string(argument)};
        }
    }
    if (options.record_file && options.replay_file) {
        return UsageError{"--record and --replay exclude each other"};
    }
    if (options.loop && !options.replay_file) {
        return UsageError{"--loop goes with --replay"};
    }
    return options;
}

std::string usage_text() {
    return "Usage: joypad [OPTION]... [FIFO]\n"
           "A virtual joystick for joydemo: keys at this terminal become joystick\n"
           "records on the FIFO (default $XDG_RUNTIME_DIR/joypad, else /tmp/joypad-UID),\n"
           "which joydemo reads as its device (JOYDEMO_DEVICE=FIFO).\n"
           "\n"
           "  --record FILE   also write every record sent to FILE\n"
           "  --replay FILE   send the records of FILE (js_event, as read from\n"
           "                  /dev/input/js0) at their times once a reader opens the\n"
           "                  FIFO, then the centred stick, and end\n"
           "  --loop          with --replay: start the recording over, until stopped\n"
           "  --help          show this help and end\n"
           "  --version       show the version and end\n"
           "  --              end of options (for a FIFO whose name begins with -)\n"
           "\n"
           "Exit status: 0 when ended by Q or a replay's end, 1 on a fault (a message\n"
           "says which), 2 on a wrong command line.\n";
}

std::string version_text() {
    return std::string("joypad") + suite::version_after_name(suite::Language::english);
}

}  // namespace joypad
