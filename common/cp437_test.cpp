#include "common/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::string utf8(char32_t code_point) {
    char bytes[4];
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
    EXPECT_EQ(cp437::from_unicode(U'\n'), 0x0A);
    EXPECT_EQ(cp437::from_unicode(U'€'), std::nullopt);
}

TEST(Cp437, Utf8EncodesEachLength) {
    EXPECT_EQ(utf8(U'A'), "A");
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
        if (decoder.take_again()) {
            if (auto again = decoder.feed(byte)) {
                out += *again;
            }
        }
    }
    return out;
}

TEST(Cp437, Utf8DecoderHandlesGoodAndMalformedSequences) {
    EXPECT_EQ(decode("J\xC3\xBCrgen"), U"Jürgen");
    EXPECT_EQ(decode("\xE2\x96\x88"), U"█");
    EXPECT_EQ(decode("\xC3x"), U"\uFFFDx");  // cut short by an ASCII byte
    EXPECT_EQ(decode("\xFF"), U"\uFFFD");
    EXPECT_EQ(decode("\xC0\x80"), U"\uFFFD");      // overlong NUL
    EXPECT_EQ(decode("\xED\xA0\x80"), U"\uFFFD");  // surrogate
}

}  // namespace
