/*
 * Sorts the locale's codeset into one of three classes and reduces these to the two encodings a
 * terminal can be sent.
 */
#include "common/locale_codeset.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

#include <langinfo.h>

namespace suite {

TerminalCharset terminal_charset(const char* codeset, std::size_t longest_character) {
    const bool posix = std::strcmp(codeset, "ANSI_X3.4-1968") == 0;
    // The POSIX codeset has to be matched by name, as its characters are one byte long; a
    // multibyte codeset is caught by its length, whatever its name.
    if (std::strcmp(codeset, "UTF-8") == 0 || posix || longest_character > 1) {
        return TerminalCharset::utf8;
    }
    if (std::strcmp(codeset, "ISO-8859-1") == 0 || std::strcmp(codeset, "ISO-8859-15") == 0) {
        return TerminalCharset::latin1;
    }
    return TerminalCharset::other_single_byte;
}

TerminalCharset terminal_charset_from_environment() {
    std::setlocale(LC_CTYPE, "");
    return terminal_charset(nl_langinfo(CODESET), MB_CUR_MAX);
}

cp437::TerminalEncoding terminal_encoding_from_environment() {
    return terminal_charset_from_environment() == TerminalCharset::utf8
               ? cp437::TerminalEncoding::utf8
               : cp437::TerminalEncoding::latin1;
}

}  // namespace suite
