// Whether the user's terminal speaks UTF-8 rather than code page 437.
#pragma once

namespace console {

// True when the suite's rule (common/locale_codeset.h) gives the terminal UTF-8. Only
// asked once a stream has been found to be a terminal: files and pipes take code page
// 437 bytes unchanged, and a program that talks to none pays nothing for the locale.
// The answer is looked up once and kept.
bool locale_speaks_utf8();

}  // namespace console
