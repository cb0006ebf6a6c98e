#include "common/locale_codeset.h"

#include <clocale>
#include <cstring>

#include <langinfo.h>

namespace suite {

LocaleCodeset classify_codeset(const char* name) {
    if (std::strcmp(name, "UTF-8") == 0) {
        return LocaleCodeset::utf8;
    }
    if (std::strcmp(name, "ISO-8859-1") == 0) {
        return LocaleCodeset::iso_8859_1;
    }
    if (std::strcmp(name, "ISO-8859-15") == 0) {
        return LocaleCodeset::iso_8859_15;
    }
    return LocaleCodeset::other;
}

LocaleCodeset codeset_from_environment() {
    if (std::setlocale(LC_CTYPE, "") == nullptr) {
        return LocaleCodeset::unavailable;
    }
    return classify_codeset(nl_langinfo(CODESET));
}

}  // namespace suite
