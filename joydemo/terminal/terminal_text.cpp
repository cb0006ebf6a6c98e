#include "joydemo/terminal/terminal_text.h"

#include <clocale>
#include <cstring>

#include <langinfo.h>
#include <unistd.h>

#include "common/cp437.h"

namespace joydemo {
namespace {

bool is_control(std::uint8_t byte) {
    return byte < 0x20 || byte == 0x7F;
}

// The length of the well-formed UTF-8 character at the start of `bytes` that is neither
// a control nor a C1 character, or 0.
std::size_t printable_utf8_length(std::string_view bytes) {
    const auto lead = static_cast<std::uint8_t>(bytes[0]);
    std::size_t length = 0;
    char32_t code_point = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1Fu;
        minimum = 0xA0;  // U+0080 to U+009F are the C1 controls
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0Fu;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07u;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        if ((byte & 0xC0u) != 0x80u) {
            return 0;
        }
        code_point = (code_point << 6) | (byte & 0x3Fu);
    }
    const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
    return code_point >= minimum && code_point <= 0x10FFFF && !surrogate ? length : 0;
}

}  // namespace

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
