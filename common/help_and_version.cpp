#include "common/help_and_version.h"

#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "common/write_all.h"

namespace suite {
namespace {

// The texts are ASCII, so that every terminal and locale shows them as they are,
// without the code page 437 conversion the programs' own texts go through.
constexpr const char* options_text =
    "\n"
    "  --help     diese Hilfe zeigen und enden\n"
    "  --version  die Version zeigen und enden\n"
    "\n"
    "Jedes andere Argument wird nicht beachtet, auch --help und --version neben\n"
    "weiteren Argumenten.\n";

constexpr const char* version_text = " (joydemo suite) " SUITE_VERSION
                                     "\n"
                                     "Copyright (C) 2026 The joydemo suite authors\n"
                                     "Lizenz: MIT.\n";

[[nodiscard]] bool write_all(const char* text) {
    return terminal::write_all(STDOUT_FILENO, text);
}

[[noreturn]] void end_after_writing(bool written, const char* name) {
    if (!written) {
        // Nothing else can be done about a second failure on standard error.
        const char* parts[] = {name, ": Die Ausgabe liess sich nicht schreiben.\n"};
        for (const char* part : parts) {
            if (!terminal::write_all(STDERR_FILENO, part)) {
                break;
            }
        }
        std::exit(1);
    }
    std::exit(0);
}

}  // namespace

void answer_help_or_version(int argc, const char* const* argv, const ProgramHelp& help) {
    if (argc != 2) {
        return;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        end_after_writing(write_all("Aufruf: ") && write_all(help.name) &&
                              write_all(" [--help | --version]\n") && write_all(help.description) &&
                              write_all(options_text),
                          help.name);
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        end_after_writing(write_all(help.name) && write_all(version_text), help.name);
    }
}

}  // namespace suite
