// The character set of the user's locale, as far as the suite's programs tell them
// apart: each program decides for itself what its terminal is taken to speak.
#pragma once

namespace suite {

enum class LocaleCodeset {
    // The environment names a locale the system does not have (or none can be set).
    unavailable,
    utf8,
    iso_8859_1,
    iso_8859_15,
    other,
};

// The codeset a name from nl_langinfo(CODESET) stands for. Only the names the C library
// gives are known, not the spellings a user might write in LANG ("utf8").
LocaleCodeset classify_codeset(const char* name);

// Takes the character type (LC_CTYPE) from the environment and says what its codeset
// is. Only the character type: number formats and the like stay in the "C" locale.
// Plain C library calls, for the exercises too.
LocaleCodeset codeset_from_environment();

}  // namespace suite
