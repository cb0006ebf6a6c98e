#include "exercises/console/terminal_locale.h"

#include "common/locale_codeset.h"

namespace console {
namespace {

enum class Codeset { unknown, utf8, other };

// A plain variable rather than a function-local static: the exercises are single
// threaded, and a guarded static would be the only thing pulling in the C++ runtime.
Codeset terminal_codeset = Codeset::unknown;

}  // namespace

bool locale_speaks_utf8() {
    if (terminal_codeset == Codeset::unknown) {
        // Where the terminal does not take UTF-8, it gets the code page 437 bytes
        // unchanged, as the DOS programs wrote them.
        const bool utf8 =
            suite::terminal_charset_from_environment() == suite::TerminalCharset::utf8;
        terminal_codeset = utf8 ? Codeset::utf8 : Codeset::other;
    }
    return terminal_codeset == Codeset::utf8;
}

}  // namespace console
