#include "joydemo/terminal/terminal_text.h"

#include <optional>

#include <unistd.h>

#include "common/cp437.h"
#include "common/locale_codeset.h"

namespace joydemo {
namespace {

bool is_control(std::uint8_t byte) {
    return byte < 0x20 || byte == 0x7F;
}

// The length of the well-formed UTF-8 character at the start of `bytes` that is neither
// a control nor a C1 character, or 0.
std::size_t printable_utf8_length(std::string_view bytes) {
    const std::optional<cp437::Utf8Character> character = cp437::decode_utf8(bytes);
    // Below U+00A0 are ASCII and the C0 and C1 controls.
    return character && character->code_point >= 0xA0 ? character->length : 0;
}

}  // namespace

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
    return StreamForm(::isatty(fd) == 1, encoding);
}

void StreamForm::append_text(std::string& out, std::string_view cp437_text) const {
    for (const char character : cp437_text) {
        if (character == '\n') {
            out += "\r\n";
        } else if (terminal_) {
            append_glyph(out, static_cast<std::uint8_t>(character), encoding_);
        } else {
            out += character;
        }
    }
}

void StreamForm::append_name(std::string& out, std::string_view name) const {
    while (!name.empty()) {
        const auto byte = static_cast<std::uint8_t>(name[0]);
        std::size_t length = 1;
        bool shown = !is_control(byte);
        if (byte >= 0x80 && terminal_) {
            if (encoding_ == TextEncoding::utf8) {
                length = printable_utf8_length(name);
                shown = length != 0;
                length = shown ? length : 1;
            } else {
                shown = byte >= 0xA0;
            }
        }
        if (shown) {
            out.append(name.substr(0, length));
        } else {
            out += '?';
        }
        name.remove_prefix(length);
    }
}

}  // namespace joydemo
