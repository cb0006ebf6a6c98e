#include "common/cp437.h"

#include <array>

namespace cp437 {
namespace {

// Glyphs of the IBM PC character ROM, in byte order.
constexpr std::array<char32_t, 256> glyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// What a byte begins in UTF-8: its own character (ASCII), or a sequence with this many
// bytes to follow, these bits of the code point, and the least code point that needs
// this length (a smaller one is an overlong form). Nothing for a continuation byte and
// for 0xF8 to 0xFF. Leads that can only give an overlong form or one beyond U+10FFFF
// (0xC0, 0xC1, 0xF5 to 0xF7) still begin a sequence: it is rejected once complete, so
// that such a sequence is one malformed character and not several.
struct SequenceStart {
    std::size_t continuation_bytes;
    char32_t bits;
    char32_t minimum;
};

std::optional<SequenceStart> sequence_start(std::uint8_t byte) {
    if (byte < 0x80) {
        return SequenceStart{0, byte, 0};
    }
    if ((byte & 0xE0) == 0xC0) {
        return SequenceStart{1, byte & 0x1Fu, 0x80};
    }
    if ((byte & 0xF0) == 0xE0) {
        return SequenceStart{2, byte & 0x0Fu, 0x800};
    }
    if ((byte & 0xF8) == 0xF0) {
        return SequenceStart{3, byte & 0x07u, 0x10000};
    }
    return std::nullopt;
}

bool is_continuation(std::uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

char32_t continued(char32_t partial, std::uint8_t byte) {
    return (partial << 6) | (byte & 0x3Fu);
}

// The one rule for a complete sequence: its shortest form, a Unicode scalar value.
bool is_well_formed(char32_t code_point, char32_t minimum) {
    return code_point >= minimum && code_point <= 0x10FFFF &&
           (code_point < 0xD800 || code_point > 0xDFFF);
}

}  // namespace

char32_t glyph(std::uint8_t byte) {
    return glyphs[byte];
}

std::optional<std::uint8_t> from_unicode(char32_t code_point) {
    if (code_point < 0x80) {
        return static_cast<std::uint8_t>(code_point);
    }
    // The few characters beyond ASCII are looked up linearly: input arrives at typing
    // speed, and a table of 128 entries is searched in well under a microsecond.
    for (std::size_t byte = 0x80; byte < glyphs.size(); ++byte) {
        if (glyphs[byte] == code_point) {
            return static_cast<std::uint8_t>(byte);
        }
    }
    for (std::size_t byte = 0x01; byte < 0x20; ++byte) {
        if (glyphs[byte] == code_point) {
            return static_cast<std::uint8_t>(byte);
        }
    }
    if (code_point == glyphs[0x7F]) {
        return std::uint8_t{0x7F};
    }
    // The German sharp s is often typed as the Greek beta it resembles on the PC.
    if (code_point == 0x03B2) {
        return std::uint8_t{0xE1};
    }
    return std::nullopt;
}

std::size_t encode_utf8(char32_t code_point, char* out) {
    const auto byte = [](char32_t bits) {
        return static_cast<char>(static_cast<unsigned char>(bits));
    };
    if (code_point < 0x80) {
        out[0] = byte(code_point);
        return 1;
    }
    if (code_point < 0x800) {
        out[0] = byte(0xC0 | (code_point >> 6));
        out[1] = byte(0x80 | (code_point & 0x3F));
        return 2;
    }
    if (code_point < 0x10000) {
        out[0] = byte(0xE0 | (code_point >> 12));
        out[1] = byte(0x80 | ((code_point >> 6) & 0x3F));
        out[2] = byte(0x80 | (code_point & 0x3F));
        return 3;
    }
    out[0] = byte(0xF0 | (code_point >> 18));
    out[1] = byte(0x80 | ((code_point >> 12) & 0x3F));
    out[2] = byte(0x80 | ((code_point >> 6) & 0x3F));
    out[3] = byte(0x80 | (code_point & 0x3F));
    return 4;
}

std::optional<Utf8Character> decode_utf8(std::string_view bytes) {
    if (bytes.empty()) {
        return std::nullopt;
    }
    const std::optional<SequenceStart> start = sequence_start(static_cast<std::uint8_t>(bytes[0]));
    if (!start || bytes.size() <= start->continuation_bytes) {
        return std::nullopt;
    }
    char32_t code_point = start->bits;
    for (std::size_t i = 1; i <= start->continuation_bytes; ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        if (!is_continuation(byte)) {
            return std::nullopt;
        }
        code_point = continued(code_point, byte);
    }
    if (!is_well_formed(code_point, start->minimum)) {
        return std::nullopt;
    }
    return Utf8Character{code_point, start->continuation_bytes + 1};
}

std::optional<char32_t> Utf8Decoder::feed(std::uint8_t byte) {
    take_again_ = false;
    if (remaining_ != 0) {
        if (!is_continuation(byte)) {
            remaining_ = 0;
            take_again_ = true;
            return replacement_character;
        }
        partial_ = continued(partial_, byte);
        if (--remaining_ != 0) {
            return std::nullopt;
        }
        return is_well_formed(partial_, minimum_) ? partial_ : replacement_character;
    }
    const std::optional<SequenceStart> start = sequence_start(byte);
    if (!start) {
        return replacement_character;
    }
    if (start->continuation_bytes == 0) {
        return start->bits;
    }
    partial_ = start->bits;
    remaining_ = static_cast<int>(start->continuation_bytes);
    minimum_ = start->minimum;
    return std::nullopt;
}

std::size_t encode_for_terminal(std::uint8_t byte, TerminalEncoding encoding, char* out) {
    const char32_t shown = glyph(byte);
    if (encoding == TerminalEncoding::utf8) {
        return encode_utf8(shown, out);
    }
    const bool printable = (shown >= 0x20 && shown < 0x7F) || (shown >= 0xA0 && shown <= 0xFF);
    out[0] = printable ? static_cast<char>(static_cast<unsigned char>(shown)) : '?';
    return 1;
}

}  // namespace cp437
