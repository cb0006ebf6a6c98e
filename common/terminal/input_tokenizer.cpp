#include "common/terminal/input_tokenizer.h"

#include <limits>

namespace terminal {
namespace {

constexpr std::uint8_t escape_byte = 0x1B;
constexpr std::uint8_t bell_byte = 0x07;
// ESC \, the string terminator ST.
constexpr std::uint8_t string_terminator_final = '\\';

// The letters after ESC that begin a control string: OSC, DCS, APC, PM and SOS.
bool is_string_introducer(std::uint8_t byte) {
    return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}

// The range holds the digits, ':' and ';' as well as the markers '<' to '?', so a body is gathered
// without regard to the order of its bytes.
bool is_body_byte(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x3F;
}
bool is_final(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

Token simple_token(TokenKind kind, char32_t code = 0) {
    Token token;
    token.kind = kind;
    token.code = code;
    return token;
}

// The `index`th piece of `text` between `separator`s, or nothing when there are fewer.
std::optional<std::string_view> piece(std::string_view text, char separator, std::size_t index) {
    // Each round drops one piece and its separator: from "97;5:3" index 1 leaves "5:3". An empty
    // text still has a piece 0, which is empty, so callers must tell empty from absent.
    for (std::size_t skipped = 0; skipped < index; ++skipped) {
        const std::size_t end = text.find(separator);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        text.remove_prefix(end + 1);
    }
    return text.substr(0, text.find(separator));
}

}  // namespace

char Token::marker() const {
    const std::string_view all = body();
    if (!all.empty() && all.front() >= '<' && all.front() <= '?') {
        return all.front();
    }
    return 0;
}

std::optional<std::uint32_t> Token::number(std::size_t field, std::size_t part) const {
    std::string_view parameters = body();
    // The marker is no part of field 0: "?11" has to read as 11, and with the '?' left in it would
    // be no number.
    if (marker() != 0) {
        parameters.remove_prefix(1);
    }
    const auto field_text = piece(parameters, ';', field);
    if (!field_text) {
        return std::nullopt;
    }
    const auto digits = piece(*field_text, ':', part);
    if (!digits || digits->empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char digit : *digits) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(digit - '0');
        // Tested after each digit: a value that passes is at most 2^32 - 1, so the next round
        // stays below 2^36 and the 64-bit value cannot wrap, however many digits follow.
        if (value > std::numeric_limits<std::uint32_t>::max()) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

KeyEvent key_event(const Token& token) {
    if (token.kind != TokenKind::csi) {
        return KeyEvent::press;
    }
    // Field 1 is modifiers:event, so "97;1:3" gives 3, a release. An absent or unknown event falls
    // through to press.
    const auto event = token.number(1, 1);
    if (event == 2U) {
        return KeyEvent::repeat;
    }
    if (event == 3U) {
        return KeyEvent::release;
    }
    return KeyEvent::press;
}

std::optional<std::uint32_t> keyboard_mode_answer(const Token& token) {
    if (token.kind != TokenKind::csi || token.final_byte != 'u' || token.marker() != '?') {
        return std::nullopt;
    }
    // A bare "CSI ? u" is the question itself, echoed by a terminal that knows nothing.
    return token.number(0);
}

void InputTokenizer::feed(std::string_view bytes, std::chrono::nanoseconds now,
                          std::vector<Token>& out) {
    for (const char raw : bytes) {
        const auto byte = static_cast<std::uint8_t>(raw);
        // A caller that expires only when input comes (joypad) must not have its next key
        // swallowed by a string that broke off long before.
        if (in_string() && now - pending_since_ >= escape_timeout) {
            complete_pending(out);
        }
        // Asked before take, while idle still tells whether this byte begins something. An ESC
        // restarts the clock even inside a sequence, because it may begin the next one. Other
        // bytes of a CSI or SS3 sequence leave the clock alone, so its time-out counts from its
        // ESC.
        if (idle() || byte == escape_byte) {
            pending_since_ = now;
        }
        take(byte, out);
        // A string's time-out counts from its last byte, so that a long answer arriving
        // slowly is still one string.
        if (in_string()) {
            pending_since_ = now;
        }
    }
}

void InputTokenizer::expire(std::chrono::nanoseconds now, std::vector<Token>& out) {
    if (!idle() && now - pending_since_ >= escape_timeout) {
        complete_pending(out);
    }
}

void InputTokenizer::finish(std::vector<Token>& out) {
    if (!idle()) {
        complete_pending(out);
    }
}

// Callers make sure that something is pending, so the ground phase here means an incomplete UTF-8
// character. Phase and decoder are both reset at the end, or the next byte would be joined to what
// was just closed.
void InputTokenizer::complete_pending(std::vector<Token>& out) {
    switch (phase_) {
        case Phase::ground:
            out.push_back(simple_token(TokenKind::character, cp437::replacement_character));
            break;
        case Phase::escape:
            out.push_back(simple_token(TokenKind::escape_key));
            break;
        case Phase::alt_character:
            out.push_back(simple_token(TokenKind::alt, cp437::replacement_character));
            break;
        case Phase::control:
        case Phase::control_linux:
        case Phase::single_shift:
            out.push_back(simple_token(TokenKind::broken_sequence));
            break;
        case Phase::string_body:
            break_off_string(out);
            break;
        case Phase::string_escape: {
            // After a body the ESC is most likely its terminator cut off, no key.
            const bool was_empty = string_length_ == 0;
            break_off_string(out);
            // With no body the introducer turns into Alt with its letter and the ESC is a key of
            // its own: ESC P ESC gives Alt+P, then Escape.
            if (was_empty) {
                out.push_back(simple_token(TokenKind::escape_key));
            }
            break;
        }
    }
    phase_ = Phase::ground;
    utf8_ = cp437::Utf8Decoder{};
}

void InputTokenizer::take(std::uint8_t byte, std::vector<Token>& out) {
    switch (phase_) {
        case Phase::ground:
            take_ground(byte, out);
            return;
        case Phase::escape:
            if (byte == '[') {
                begin_sequence(TokenKind::csi);
                phase_ = Phase::control;
            } else if (byte == 'O') {
                begin_sequence(TokenKind::ss3);
                phase_ = Phase::single_shift;
            } else if (is_string_introducer(byte)) {
                begin_sequence(TokenKind::control_string);
                sequence_.final_byte = static_cast<char>(byte);
                string_length_ = 0;
                phase_ = Phase::string_body;
            } else if (byte == escape_byte) {
                // The first was the Escape key; the second may begin a sequence.
                out.push_back(simple_token(TokenKind::escape_key));
            } else if (byte >= 0x80 && encoding_ == InputEncoding::utf8) {
                // Set before the call, because take_alt_character puts the phase back to ground as
                // soon as the decoder waits for nothing more.
                phase_ = Phase::alt_character;
                take_alt_character(byte, out);
            } else {
                // Control characters, ASCII and, in single-byte input, the high bytes end up here:
                // ESC 0xE4 is then Alt with U+00E4.
                out.push_back(simple_token(TokenKind::alt, byte));
                phase_ = Phase::ground;
            }
            return;
        case Phase::alt_character:
            take_alt_character(byte, out);
            return;
        case Phase::control:
            // Only a '[' right after the first one counts. '[' is also a valid final byte, so in
            // ESC [ 1 [ it ends an ordinary CSI sequence.
            if (byte == '[' && sequence_.body_length == 0) {
                add_to_body('[');
                phase_ = Phase::control_linux;
                return;
            }
            take_sequence_byte(byte, out);
            return;
        case Phase::single_shift:
            take_sequence_byte(byte, out);
            return;
        case Phase::string_body:
        case Phase::string_escape:
            take_string_byte(byte, out);
            return;
        case Phase::control_linux:
            phase_ = Phase::ground;
            // Just one byte is awaited after ESC [ [, so a digit here breaks the sequence instead
            // of joining its body.
            if (is_final(byte)) {
                sequence_.final_byte = static_cast<char>(byte);
                out.push_back(sequence_);
            } else {
                out.push_back(simple_token(TokenKind::broken_sequence));
                take_ground(byte, out);
            }
            return;
    }
}

void InputTokenizer::take_sequence_byte(std::uint8_t byte, std::vector<Token>& out) {
    if (is_body_byte(byte)) {
        add_to_body(static_cast<char>(byte));
        return;
    }
    // Must come before take_ground, which may change the phase itself: in ESC [ 1 ESC the last
    // byte begins a new sequence, and a later reset would lose it.
    phase_ = Phase::ground;
    if (is_final(byte)) {
        sequence_.final_byte = static_cast<char>(byte);
        out.push_back(sequence_);
        return;
    }
    out.push_back(simple_token(TokenKind::broken_sequence));
    take_ground(byte, out);
}

void InputTokenizer::take_string_byte(std::uint8_t byte, std::vector<Token>& out) {
    if (phase_ == Phase::string_escape) {
        if (byte == string_terminator_final) {
            end_string(out);
            return;
        }
        // No answer holds an ESC but its terminator's: a new sequence began, typed while
        // the string waited, and the string is over.
        break_off_string(out);
        // The ESC was swallowed while it might have been a terminator, so the phase is set as if
        // it had just been read. take then comes back here no second time, since escape is no
        // string phase.
        phase_ = Phase::escape;
        take(byte, out);
        return;
    }
    if (byte == bell_byte) {
        end_string(out);
    } else if (byte == escape_byte) {
        phase_ = Phase::string_escape;
    } else if (string_length_ <= string_length_limit) {
        // Past the limit only the count stops: the bytes are swallowed all the same.
        ++string_length_;
        add_to_body(static_cast<char>(byte));
    }
}

void InputTokenizer::end_string(std::vector<Token>& out) {
    phase_ = Phase::ground;
    // The count stops at 4097, one past the limit, which tells a body of exactly 4096 bytes, still
    // given, from a longer one, which is dropped.
    if (string_length_ <= string_length_limit) {
        out.push_back(sequence_);
    }
}

// The letter was stored in final_byte when the string began and body bytes do not touch it, so it
// is still there for the Alt token.
void InputTokenizer::break_off_string(std::vector<Token>& out) {
    phase_ = Phase::ground;
    if (string_length_ == 0) {
        // The introducer alone is what a terminal sends for Alt with that letter.
        out.push_back(
            simple_token(TokenKind::alt, static_cast<unsigned char>(sequence_.final_byte)));
    }
}

void InputTokenizer::take_alt_character(std::uint8_t byte, std::vector<Token>& out) {
    const auto decoded = utf8_.feed(byte);
    if (decoded) {
        out.push_back(simple_token(TokenKind::alt, *decoded));
    }
    if (!utf8_.in_sequence()) {
        phase_ = Phase::ground;
    }
    // Alt belongs to the first character alone: ESC 0xC3 x gives Alt with U+FFFD and then a plain
    // x.
    if (utf8_.take_again()) {
        take_ground(byte, out);
    }
}

void InputTokenizer::take_ground(std::uint8_t byte, std::vector<Token>& out) {
    // While a character is incomplete even an ASCII byte goes to the decoder, which has to report
    // the broken character first. In 0xC3 x that gives U+FFFD, and take_again then has x read
    // afresh.
    if (encoding_ == InputEncoding::utf8 && (byte >= 0x80 || utf8_.in_sequence())) {
        if (const auto decoded = utf8_.feed(byte)) {
            out.push_back(simple_token(TokenKind::character, *decoded));
        }
        if (utf8_.take_again()) {
            take_ground(byte, out);
        }
        return;
    }
    if (byte == escape_byte) {
        phase_ = Phase::escape;
        return;
    }
    out.push_back(simple_token(TokenKind::character, byte));
}

void InputTokenizer::begin_sequence(TokenKind kind) {
    // A fresh Token, so that no body, final byte or truncation mark of the sequence before carries
    // over.
    sequence_ = Token{};
    sequence_.kind = kind;
}

void InputTokenizer::add_to_body(char byte) {
    // A full body only sets the mark. The sequence still runs to its final byte, so the excess
    // does not turn into characters.
    if (sequence_.body_length < Token::body_capacity) {
        sequence_.body_bytes[sequence_.body_length] = byte;
        ++sequence_.body_length;
    } else {
        sequence_.body_truncated = true;
    }
}

}  // namespace terminal
