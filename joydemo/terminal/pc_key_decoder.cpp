#include "joydemo/terminal/pc_key_decoder.h"

#include <optional>

#include "common/cp437.h"

namespace joydemo {
namespace {

using terminal::TokenKind;

constexpr char32_t ctrl_c = 0x03;
constexpr char32_t any_code = 0xFFFFFFFF;
constexpr int no_key = -1;
constexpr int no_character = 0;

struct PcMeaning {
    TokenKind kind;
    char32_t code;  // any_code: whatever the token's code
    int pc_code;    // no_key: no key at all
    bool break_request;
};

// Tokens that are not simply their character. The first row that fits decides.
constexpr PcMeaning pc_meanings[] = {
    // Ctrl+C is Ctrl+Break: swallowed, the break request set.
    {TokenKind::character, ctrl_c, no_key, true},
    // The PC's Backspace key gives 8; terminals mostly send DEL for it.
    {TokenKind::character, 0x7F, 8, false},
    {TokenKind::escape_key, any_code, PcKeyDecoder::escape_key, false},
    // Escape and Ctrl+C typed in quick succession.
    {TokenKind::alt, ctrl_c, PcKeyDecoder::escape_key, true},
    // The PC gives Alt with a key, cursor and function keys no character code.
    {TokenKind::alt, any_code, no_character, false},
    {TokenKind::csi, any_code, no_character, false},
    {TokenKind::ss3, any_code, no_character, false},
    {TokenKind::broken_sequence, any_code, no_character, false},
    // A terminal's answer to a question is no key press at all.
    {TokenKind::control_string, any_code, no_key, false},
};

}  // namespace

void add_pc_keys(const terminal::Token& token, DecodedKeys& out) {
    for (const PcMeaning& meaning : pc_meanings) {
        if (meaning.kind == token.kind &&
            (meaning.code == any_code || meaning.code == token.code)) {
            if (meaning.pc_code != no_key) {
                out.keys.push_back(static_cast<std::uint8_t>(meaning.pc_code));
            }
            out.break_requests += meaning.break_request ? 1 : 0;
            return;
        }
    }
    // A character: ASCII is itself, the rest its code page 437 code. A character that
    // code page 437 lacks still is a key press.
    if (token.code < 0x80) {
        out.keys.push_back(static_cast<std::uint8_t>(token.code));
    } else {
        out.keys.push_back(cp437::from_unicode(token.code).value_or(no_character));
    }
}

PcKeyDecoder::PcKeyDecoder(TextEncoding encoding)
    : tokenizer_(encoding == TextEncoding::utf8 ? terminal::InputEncoding::utf8
                                                : terminal::InputEncoding::single_byte) {}

void PcKeyDecoder::feed(std::string_view bytes, std::chrono::nanoseconds now, DecodedKeys& out) {
    tokenizer_.feed(bytes, now, tokens_);
    add_tokens(out);
}

void PcKeyDecoder::expire(std::chrono::nanoseconds now, DecodedKeys& out) {
    tokenizer_.expire(now, tokens_);
    add_tokens(out);
}

void PcKeyDecoder::finish(DecodedKeys& out) {
    tokenizer_.finish(tokens_);
    add_tokens(out);
}

void PcKeyDecoder::add_tokens(DecodedKeys& out) {
    for (const terminal::Token& token : tokens_) {
        add_pc_keys(token, out);
    }
    tokens_.clear();
}

}  // namespace joydemo
