// What a terminal is taken to speak, from the user's locale: the one rule by which every
// program of the suite turns its code page 437 text into the terminal's characters.
#pragma once

#include <cstddef>

#include "common/cp437.h"

namespace suite {

enum class TerminalCharset {
    // UTF-8: a UTF-8 locale, the POSIX locale, a locale the system lacks, a multibyte one.
    utf8,
    // ISO-8859-1 or ISO-8859-15.
    latin1,
    // Any other codeset of one byte a character (ISO-8859-2, KOI8-R, ...).
    other_single_byte,
};

// The rule: code page 437 becomes UTF-8 at a terminal unless the locale names a codeset
// of one byte a character that is not UTF-8. The POSIX locale ("ANSI_X3.4-1968"), which
// containers and cron run in, counts as UTF-8: every terminal in use speaks it, and ASCII
// has no umlauts to offer instead. `codeset` is nl_langinfo(CODESET)'s name and
// `longest_character` MB_CUR_MAX, both of the locale in force.
TerminalCharset terminal_charset(const char* codeset, std::size_t longest_character);

// Takes the character type (LC_CTYPE) from the environment and applies the rule to it.
// Only the character type: number formats and the like stay in the "C" locale. A locale
// the system does not have leaves the "C" one, so it counts as POSIX. Plain C library
// calls, for the exercises too.
TerminalCharset terminal_charset_from_environment();

// The encoding in which a terminal gets the suite's code page 437 texts, by the rule: a
// codeset of one byte a character other than Latin-1 gets Latin-1's printable range
// too, since no byte of that range is a control code there either.
cp437::TerminalEncoding terminal_encoding_from_environment();

}  // namespace suite
