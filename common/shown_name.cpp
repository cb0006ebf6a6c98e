#include "common/shown_name.h"

#include <cstdint>
#include <optional>

#include "common/cp437.h"

namespace suite {
namespace {

bool is_c0_or_del(std::uint8_t byte) {
    return byte < 0x20 || byte == 0x7F;
}

// The marks that reorder the text shown after them: a right-to-left override makes the
// rest of a line read backwards, so that a name could pass for another or hide the
// message's own words.
bool is_bidirectional_control(char32_t code_point) {
    return code_point == 0x200E || code_point == 0x200F ||
           (code_point >= 0x202A && code_point <= 0x202E) ||
           (code_point >= 0x2066 && code_point <= 0x2069);
}

bool acts_on_the_text(char32_t code_point) {
    // Below U+00A0 are ASCII's controls, DEL and the C1 controls.
    return code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0) ||
           is_bidirectional_control(code_point);
}

}  // namespace

void append_shown_name(std::string& out, std::string_view name, NameCharset charset) {
    while (!name.empty()) {
        const auto byte = static_cast<std::uint8_t>(name[0]);
        if (charset == NameCharset::latin1) {
            out += is_c0_or_del(byte) || (byte >= 0x80 && byte < 0xA0) ? '?' : name[0];
            name.remove_prefix(1);
            continue;
        }
        if (const std::optional<cp437::Utf8Character> character = cp437::decode_utf8(name)) {
            if (acts_on_the_text(character->code_point)) {
                out += '?';
            } else {
                out.append(name.substr(0, character->length));
            }
            name.remove_prefix(character->length);
            continue;
        }
        // No UTF-8 character starts here, and ASCII always is one: a byte from 0x80 on.
        out += '?';
        name.remove_prefix(1);
    }
}

std::string shown_name(std::string_view name, NameCharset charset) {
    std::string shown;
    append_shown_name(shown, name, charset);
    return shown;
}

}  // namespace suite
