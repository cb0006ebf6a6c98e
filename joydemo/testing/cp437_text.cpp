/*
 * Converts test texts between UTF-8 and code page 437 bytes, refusing with an exception whatever
 * has no single byte in the code page instead of putting a substitute in its place.
 */
#include "joydemo/testing/cp437_text.h"

#include <stdexcept>

#include "common/cp437.h"

namespace joydemo::testing {

std::string cp437_text(std::string_view utf8) {
    std::string bytes;
    cp437::Utf8Decoder decoder;
    for (const char byte : utf8) {
        const std::optional<char32_t> character = decoder.feed(static_cast<std::uint8_t>(byte));
        if (!character) {
            continue;
        }
        const std::optional<std::uint8_t> cp437_byte = cp437::from_unicode(*character);
        if (!cp437_byte || decoder.take_again()) {
            throw std::invalid_argument("no code page 437 byte for a character of the text");
        }
        bytes.push_back(static_cast<char>(*cp437_byte));
    }
    // A text cut after a lead byte, such as "\xC3" alone, gives the loop no character to reject,
    // so without this check its tail would vanish unnoticed.
    if (decoder.in_sequence()) {
        throw std::invalid_argument("the text ends inside a UTF-8 sequence");
    }
    return bytes;
}

std::string utf8_text(std::string_view cp437) {
    std::string text;
    for (const char byte : cp437) {
        char encoded[4];
        const std::size_t length =
            cp437::encode_utf8(cp437::glyph(static_cast<std::uint8_t>(byte)), encoded);
        text.append(encoded, length);
    }
    return text;
}

}  // namespace joydemo::testing
