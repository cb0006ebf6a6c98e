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
        // Only a UTF-8 locale gets UTF-8; any other, and a locale the system lacks, gets
        // code page 437 bytes unchanged. (joydemo decides otherwise: terminal_text.cpp.)
        const bool utf8 = suite::codeset_from_environment() == suite::LocaleCodeset::utf8;
        terminal_codeset = utf8 ? Codeset::utf8 : Codeset::other;
    }
    return terminal_codeset == Codeset::utf8;
}

}  // namespace console
