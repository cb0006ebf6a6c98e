/*
 * Checks the code page 437 table in both directions, the UTF-8 encoder and the two UTF-8 decoders.
 * `utf8` and `decode` turn the calls that fill a buffer or take one byte into functions on whole
 * strings, which keeps the expectations short. The last test sends the same inputs through both
 * decoders, so a rule changed in one of them alone shows up here.
 */
#include "common/cp437.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace {

std::string utf8(char32_t code_point) {
    char bytes[4];
    // The call fills the buffer while the arguments are evaluated, before the constructor reads
    // it. The length is passed along, so no terminating NUL is needed.
    return std::string(bytes, cp437::encode_utf8(code_point, bytes));
}

TEST(Cp437, GermanLettersHaveTheirPcBytes) {
    EXPECT_EQ(cp437::glyph(0x84), U'ä');
    EXPECT_EQ(cp437::glyph(0x94), U'ö');
    EXPECT_EQ(cp437::glyph(0x81), U'ü');
    EXPECT_EQ(cp437::glyph(0x8E), U'Ä');
    EXPECT_EQ(cp437::glyph(0x99), U'Ö');
    EXPECT_EQ(cp437::glyph(0x9A), U'Ü');
    EXPECT_EQ(cp437::glyph(0xE1), U'ß');
}

TEST(Cp437, EveryGlyphExceptTheTwoBlanksMapsBackToItsByte) {
    std::set<char32_t> seen;
    // 0x00 and 0xFF stay outside the range and 0x20 is skipped: 0x00 and 0x20 share the glyph
    // U+0020, so no lookup could tell them apart.
    for (int byte = 1; byte < 0xFF; ++byte) {
        if (byte == 0x20) {
            continue;
        }
        const char32_t glyph = cp437::glyph(static_cast<std::uint8_t>(byte));
        EXPECT_TRUE(seen.insert(glyph).second) << "glyph of byte " << byte << " repeats";
        if (byte >= 0x20) {
            EXPECT_EQ(cp437::from_unicode(glyph), byte) << "byte " << byte;
        }
    }
    // ASCII is answered before the table is searched, so a line feed stays the control 0x0A
    // although that byte has a glyph of its own, U+25D9.
    EXPECT_EQ(cp437::from_unicode(U'\n'), 0x0A);
    EXPECT_EQ(cp437::from_unicode(U'€'), std::nullopt);
}

TEST(Cp437, Utf8EncodesEachLength) {
    EXPECT_EQ(utf8(U'A'), "A");
    // U+00E4 splits into 0xE4 >> 6 = 3 and 0xE4 & 0x3F = 0x24, which gives 0xC0 | 3 = 0xC3 and
    // 0x80 | 0x24 = 0xA4.
    EXPECT_EQ(utf8(U'ä'), "\xC3\xA4");
    EXPECT_EQ(utf8(U'█'), "\xE2\x96\x88");
    EXPECT_EQ(utf8(U'\U0001F600'), "\xF0\x9F\x98\x80");
}

std::u32string decode(std::string_view bytes) {
    cp437::Utf8Decoder decoder;
    std::u32string out;
    for (const char c : bytes) {
        auto byte = static_cast<std::uint8_t>(c);
        auto decoded = decoder.feed(byte);
        if (decoded) {
            out += *decoded;
        }
        // The byte that broke a sequence has not been used yet. One retry is enough: the decoder
        // is out of the sequence by then, so the second call cannot ask again.
        if (decoder.take_again()) {
            if (auto again = decoder.feed(byte)) {
                out += *again;
            }
        }
    }
    // A sequence still open at the end adds nothing, not even U+FFFD.
    return out;
}

TEST(Cp437, Utf8DecoderHandlesGoodAndMalformedSequences) {
    // The letter after a hex escape must not be a hex digit, or the compiler would read it as part
    // of the escape; the r here is fine.
    EXPECT_EQ(decode("J\xC3\xBCrgen"), U"Jürgen");
    EXPECT_EQ(decode("\xE2\x96\x88"), U"█");
    EXPECT_EQ(decode("\xC3x"), U"\uFFFDx");  // cut short by an ASCII byte
    EXPECT_EQ(decode("\xFF"), U"\uFFFD");
    EXPECT_EQ(decode("\xC0\x80"), U"\uFFFD");      // overlong NUL
    // The bits join to 0xD000 | 0x800 | 0 = 0xD800, the first surrogate, and are rejected only
    // when the third byte is in, hence a single U+FFFD.
    EXPECT_EQ(decode("\xED\xA0\x80"), U"\uFFFD");  // surrogate
}

TEST(Cp437, Utf8AtHandIsTakenOnlyWhenWellFormed) {
    const struct {
        std::string_view bytes;
        std::optional<cp437::Utf8Character> character;
    } cases[] = {
        {"A", cp437::Utf8Character{U'A', 1}},
        {"\xC3\xA4rger", cp437::Utf8Character{U'ä', 2}},  // only the first character
        {"\xE2\x96\x88", cp437::Utf8Character{U'█', 3}},
        {"\xF0\x9F\x98\x80", cp437::Utf8Character{U'\U0001F600', 4}},
        {"\xF4\x8F\xBF\xBF", cp437::Utf8Character{0x10FFFF, 4}},
        {"\xEF\xBF\xBD", cp437::Utf8Character{cp437::replacement_character, 3}},
        {"", std::nullopt},
        {"\xC3", std::nullopt},              // cut short
        {"\xE2\x96", std::nullopt},          // cut short
        {"\xC3x", std::nullopt},             // not continued
        {"\xA4", std::nullopt},              // a continuation byte alone
        {"\xC0\x80", std::nullopt},          // overlong NUL
        {"\xC1\xBF", std::nullopt},          // overlong
        {"\xE0\x9F\xBF", std::nullopt},      // overlong
        {"\xF0\x8F\xBF\xBF", std::nullopt},  // overlong
        {"\xED\xA0\x80", std::nullopt},      // surrogate
        {"\xF4\x90\x80\x80", std::nullopt},  // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", std::nullopt},
        {"\xFF", std::nullopt},
    };
    for (const auto& expected : cases) {
        const auto decoded = cp437::decode_utf8(expected.bytes);
        // Stops the test on a mismatch, because `value()` below would throw on an empty optional.
        ASSERT_EQ(decoded.has_value(), expected.character.has_value()) << expected.bytes.size();
        if (decoded) {
            EXPECT_EQ(decoded->code_point, expected.character.value().code_point);
            EXPECT_EQ(decoded->length, expected.character.value().length);
        }
        // The decoder fed byte by byte agrees: the same character, or U+FFFD first (or
        // nothing yet, for a sequence cut short).
        const std::u32string streamed = decode(expected.bytes);
        // Only the first character is compared, since `decode` goes on to the end of the input:
        // "\xC3\xA4rger" streams as five characters.
        if (decoded) {
            EXPECT_EQ(streamed.substr(0, 1), std::u32string(1, decoded->code_point));
        } else {
            EXPECT_TRUE(streamed.empty() || streamed.front() == cp437::replacement_character)
                << expected.bytes.size();
        }
    }
}

}  // namespace
