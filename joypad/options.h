// joypad's command line, read as any Linux tool reads one: long options, `--` to end
// them, at most one FIFO path. Nothing here touches a file, so the answer can be given
// before anything is opened.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>

namespace joypad {

struct RunOptions {
    // Empty: the default path ($XDG_RUNTIME_DIR/joypad or /tmp/joypad-$UID).
    std::string fifo_path;
    // Keys at the terminal (with an optional copy of what is sent), or a recording.
    std::optional<std::string> record_file;
    std::optional<std::string> replay_file;
    bool loop = false;
};

enum class InfoRequest { help, version };

struct UsageError {
    std::string message;
};

using ParsedCommandLine = std::variant<RunOptions, InfoRequest, UsageError>;

// `arguments` without the program name.
ParsedCommandLine parse_command_line(std::span<const char* const> arguments);

// Ends in a newline; for standard output on --help, standard error after a usage error.
std::string usage_text();
std::string version_text();

}  // namespace joypad
