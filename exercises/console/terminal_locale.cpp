#include "exercises/console/terminal_locale.h"

#include <clocale>
#include <cstring>

#include <langinfo.h>

namespace console {
namespace {

enum class Codeset { unknown, utf8, other };

// A plain variable rather than a function-local static: the exercises are single
// threaded, and a guarded static would be the only thing pulling in the C++ runtime.
Codeset terminal_codeset = Codeset::unknown;

}  // namespace

bool locale_speaks_utf8() {
    if (terminal_codeset == Codeset::unknown) {
        // Only the character type is taken from the environment: number formats and the
        // like stay in the "C" locale the exercises print in.
        const bool utf8 = std::setlocale(LC_CTYPE, "") != nullptr &&
                          std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
        terminal_codeset = utf8 ? Codeset::utf8 : Codeset::other;
    }
    return terminal_codeset == Codeset::utf8;
}

}  // namespace console
