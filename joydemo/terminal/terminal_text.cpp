#include "joydemo/terminal/terminal_text.h"

#include <optional>

#include <termios.h>
#include <unistd.h>

#include "common/cp437.h"
#include "common/locale_codeset.h"
#include "common/shown_name.h"
#include "common/terminal_modes.h"

namespace joydemo {

TextEncoding encoding_from_locale() {
    // A codeset of one byte a character other than Latin-1 also gets Latin-1's printable
    // range: no byte of it is a control code there either, and no glyph is ever sent
    // that would be one. The exercises write code page 437 unchanged in its place.
    switch (suite::terminal_charset_from_environment()) {
        case suite::TerminalCharset::latin1:
        case suite::TerminalCharset::other_single_byte:
            return TextEncoding::latin1;
        case suite::TerminalCharset::utf8:
            return TextEncoding::utf8;
    }
    return TextEncoding::utf8;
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

StreamForm StreamForm::of(int fd, TextEncoding encoding) {
    termios modes{};
    const bool terminal = terminal::read_modes(fd, modes);
    return StreamForm(terminal, encoding,
                      terminal && (modes.c_oflag & OPOST) != 0 && (modes.c_oflag & ONLCR) != 0);
}

void StreamForm::append_text(std::string& out, std::string_view cp437_text) const {
    for (const char character : cp437_text) {
        if (character == '\n') {
            out += terminal_adds_carriage_return_ ? "\n" : "\r\n";
        } else if (terminal_) {
            append_glyph(out, static_cast<std::uint8_t>(character), encoding_);
        } else {
            out += character;
        }
    }
}

void StreamForm::append_name(std::string& out, std::string_view name) const {
    suite::append_shown_name(out, name,
                             terminal_ && encoding_ != TextEncoding::utf8
                                 ? suite::NameCharset::latin1
                                 : suite::NameCharset::utf8);
}

}  // namespace joydemo
