#include "common/shown_name.h"

#include <cstdint>
#include <optional>

#include "common/cp437.h"

namespace suite {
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

void append_shown_name(std::string& out, std::string_view name, NameCharset charset) {
    while (!name.empty()) {
        const auto byte = static_cast<std::uint8_t>(name[0]);
        std::size_t length = 1;
        bool shown = !is_control(byte);
        if (byte >= 0x80 && charset == NameCharset::utf8) {
            length = printable_utf8_length(name);
            shown = length != 0;
            length = shown ? length : 1;
        } else if (byte >= 0x80 && charset == NameCharset::latin1) {
            shown = byte >= 0xA0;
        }
        if (shown) {
            out.append(name.substr(0, length));
        } else {
            out += '?';
        }
        name.remove_prefix(length);
    }
}

std::string shown_name(std::string_view name, NameCharset charset) {
    std::string shown;
    append_shown_name(shown, name, charset);
    return shown;
}

}  // namespace suite
