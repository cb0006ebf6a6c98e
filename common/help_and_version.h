// --help and --version, answered alike by every program of the suite, before the
// program does anything else. Built on the C library alone, so that the exercises,
// which load nothing but libc, stay that way.
#pragma once

namespace suite {

struct ProgramHelp {
    // The program's name, as typed and as the version line shows it.
    const char* name;
    // What the program does and what it reads, in lines that each end in a line feed;
    // the usage text puts the synopsis before it and the options after it.
    const char* description;
};

// When the only argument is exactly "--help" or "--version", writes the usage text or
// the version line to standard output and ends the process with status 0 (or with 1
// and a message on standard error when standard output cannot be written). Otherwise
// returns at once, having touched nothing: every other argument, and either option
// beside another argument, is the program's to ignore.
void answer_help_or_version(int argc, const char* const* argv, const ProgramHelp& help);

// What --version shows after the program's name, the same for every program of the
// suite: " (joydemo suite) <version>" and the copyright and licence lines, each line
// ending in a line feed.
const char* version_after_name();

}  // namespace suite
