// Code page 437, the character set of the PC text screen and of every text in the suite,
// and the UTF-8 that today's terminals speak instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace cp437 {

// The glyph that the PC shows for a byte, as a Unicode scalar value. Every one of the
// 256 bytes has one, the graphic symbols of 0x01 to 0x1F and 0x7F included; 0x00 and
// 0xFF show as blanks (U+0020 and U+00A0).
char32_t glyph(std::uint8_t byte);

// The byte whose glyph is `code_point`, or nothing when code page 437 has no such
// character. ASCII maps to itself, controls included.
std::optional<std::uint8_t> from_unicode(char32_t code_point);

// Writes the UTF-8 form of `code_point` into `out` (room for 4 bytes) and returns its
// length.
std::size_t encode_utf8(char32_t code_point, char* out);

// What a terminal takes: UTF-8, or Latin-1 where the locale has one byte a character.
enum class TerminalEncoding { utf8, latin1 };

// The longest form `encode_for_terminal` writes: a glyph of the Basic Multilingual Plane,
// as every glyph of code page 437 is, in UTF-8.
inline constexpr std::size_t longest_terminal_form = 3;

// Writes the glyph of `byte` as `encoding` shows it into `out` (room for
// longest_terminal_form bytes) and returns its length: the one conversion of the suite's
// texts for a terminal. A glyph that Latin-1 lacks, and every glyph that would be a
// control code there, goes out as "?", so no byte of a text can ever act on the terminal.
std::size_t encode_for_terminal(std::uint8_t byte, TerminalEncoding encoding, char* out);

struct Utf8Character {
    char32_t code_point;
    std::size_t length;  // in bytes
};

// The character at the start of `bytes` when it is well-formed UTF-8 (complete, in its
// shortest form, no surrogate, at most U+10FFFF), else nothing. The same rule as
// `Utf8Decoder`, for text that is at hand whole.
std::optional<Utf8Character> decode_utf8(std::string_view bytes);

// Decodes UTF-8 one byte at a time, so that a character split between two reads still
// decodes whole. A malformed sequence decodes as U+FFFD.
class Utf8Decoder {
  public:
    // Feeds one byte; returns a character when `byte` completed one. A byte that cannot
    // continue the sequence under way ends it as U+FFFD and is then taken afresh: the
    // caller feeds it again when `take_again()` says so.
    std::optional<char32_t> feed(std::uint8_t byte);
    bool take_again() const { return take_again_; }
    bool in_sequence() const { return remaining_ != 0; }

  private:
    char32_t partial_ = 0;
    int remaining_ = 0;
    char32_t minimum_ = 0;
    bool take_again_ = false;
};

inline constexpr char32_t replacement_character = 0xFFFD;

}  // namespace cp437
