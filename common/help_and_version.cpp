#include "common/help_and_version.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <unistd.h>

#include "common/lost_output.h"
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

// The only place that knows the version, so that a new version rebuilds nothing else.
constexpr const char* version_text = " (joydemo suite) " SUITE_VERSION
                                     "\n"
                                     "Copyright (C) 2026 The joydemo suite authors\n"
                                     "Lizenz: MIT.\n";

// The suite's sentence for a lost output after the program's name, in ASCII as the rest
// of these texts: the sharp s (0xE1 in code page 437) spelt "ss". Ends in a NUL.
constexpr char cp437_sharp_s = '\xE1';
constexpr auto lost_output_after_name = [] {
    constexpr std::string_view separator = ": ";
    std::array<char, separator.size() + suite::lost_output_sentence.size() +
                         std::ranges::count(suite::lost_output_sentence, cp437_sharp_s) + 2>
        text{};
    std::size_t at = 0;
    for (const char c : separator) {
        text[at++] = c;
    }
    for (const char c : suite::lost_output_sentence) {
        if (c == cp437_sharp_s) {
            text[at++] = 's';
            text[at++] = 's';
        } else {
            text[at++] = c;
        }
    }
    text[at] = '\n';
    return text;
}();

[[nodiscard]] bool write_all(const char* text) {
    return terminal::write_all(STDOUT_FILENO, text);
}

[[noreturn]] void end_after_writing(bool written, const char* name) {
    if (!written) {
        // Nothing else can be done about a second failure on standard error.
        const char* parts[] = {name, lost_output_after_name.data()};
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

const char* version_after_name() {
    return version_text;
}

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
