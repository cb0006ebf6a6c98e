// How a code page 437 byte reaches the user's terminal: as the UTF-8 form of its PC
// glyph, or, where the locale is not UTF-8, as the Latin-1 byte of that glyph.
#pragma once

#include <cstdint>
#include <string>

namespace joydemo {

enum class TextEncoding { utf8, latin1 };

// The terminal's encoding, from the locale's character set (LC_CTYPE from the
// environment). Without a locale of its own the terminal is taken to speak UTF-8, as
// every terminal in use does.
TextEncoding encoding_from_locale();

// Appends the glyph of `cp437_byte`. A glyph that Latin-1 lacks, and every glyph that
// would be a control code there, goes out as "?", so no byte of the text can ever act
// on the terminal.
void append_glyph(std::string& out, std::uint8_t cp437_byte, TextEncoding encoding);

}  // namespace joydemo
