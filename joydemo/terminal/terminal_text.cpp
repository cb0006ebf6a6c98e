#include "joydemo/terminal/terminal_text.h"

#include <clocale>
#include <cstring>

#include <langinfo.h>

#include "common/cp437.h"

namespace joydemo {

TextEncoding encoding_from_locale() {
    if (std::setlocale(LC_CTYPE, "") == nullptr) {
        return TextEncoding::utf8;
    }
    const char* codeset = nl_langinfo(CODESET);
    const bool latin1 =
        std::strcmp(codeset, "ISO-8859-1") == 0 || std::strcmp(codeset, "ISO-8859-15") == 0;
    return latin1 ? TextEncoding::latin1 : TextEncoding::utf8;
}

void append_glyph(std::string& out, std::uint8_t cp437_byte, TextEncoding encoding) {
    const char32_t glyph = cp437::glyph(cp437_byte);
    if (encoding == TextEncoding::utf8) {
        char bytes[4];
        out.append(bytes, cp437::encode_utf8(glyph, bytes));
        return;
    }
    const bool printable = (glyph >= 0x20 && glyph < 0x7F) || (glyph >= 0xA0 && glyph <= 0xFF);
    out += printable ? static_cast<char>(static_cast<unsigned char>(glyph)) : '?';
}

}  // namespace joydemo
