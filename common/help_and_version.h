// --help and --version, answered alike by every program of the suite, before the
// program does anything else. Built on the C library alone, so that the exercises,
// which load nothing but libc, stay that way.
#pragma once

#include <string_view>

#include "common/cp437.h"

namespace suite {

struct ProgramHelp {
    // The program's name, as typed and as the version line shows it.
    const char* name;
    // What the program does and what it reads, in code page 437, in lines that each end
    // in a line feed; the usage text puts the synopsis before it and the options after
    // it.
    const char* description;
    // The options the synopsis names after the program's name.
    const char* synopsis_options = "[--help | --version]";
};

// When the only argument is exactly "--help" or "--version", writes the usage text or
// the version line to standard output and ends the process with status 0 (or with 1
// and a message on standard error when standard output cannot be written). Otherwise
// returns at once, having touched nothing: every other argument, and either option
// beside another argument, is the program's to ignore. The texts reach each stream as
// the programs' own texts do (`TextForm`).
void answer_help_or_version(int argc, const char* const* argv, const ProgramHelp& help);

enum class Language { german, english };

// What --version shows after the program's name, the same for every program of the
// suite but for the language of its licence line: " (joydemo suite) <version>" and the
// copyright and licence lines, each line ending in a line feed. ASCII.
const char* version_after_name(Language language);

// How the suite's code page 437 text reaches one stream, as the exercises' text streams
// and joydemo's lines write it: a terminal gets the glyphs in its locale's encoding,
// a file or a pipe the code page 437 bytes; every line ends as CR LF, a terminal that
// itself turns a line feed into CR LF getting the line feed alone.
struct TextForm {
    bool terminal = false;
    bool terminal_adds_carriage_return = false;
    cp437::TerminalEncoding encoding = cp437::TerminalEncoding::utf8;

    // The form for descriptor `fd` as it is now; the locale is asked only for a terminal.
    static TextForm of(int fd);
};

// Writes `cp437_text` to `fd` in `form`, in one write where it fits the buffer of a few
// kilobytes; false when a write fails.
[[nodiscard]] bool write_text(int fd, std::string_view cp437_text, const TextForm& form);

}  // namespace suite
