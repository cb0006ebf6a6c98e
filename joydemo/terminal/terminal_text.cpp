#include "joydemo/terminal/terminal_text.h"

#include <optional>

#include <termios.h>

#include "common/cp437.h"
#include "common/locale_codeset.h"
#include "common/terminal_modes.h"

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
    // Latin-1 only where the locale says so; any other codeset, and a locale the system
    // lacks, gets UTF-8. (The exercises decide otherwise: exercises/console/terminal_locale.cpp.)
    switch (suite::codeset_from_environment()) {
        case suite::LocaleCodeset::iso_8859_1:
        case suite::LocaleCodeset::iso_8859_15:
            return TextEncoding::latin1;
        case suite::LocaleCodeset::unavailable:
        case suite::LocaleCodeset::utf8:
        case suite::LocaleCodeset::other:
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
