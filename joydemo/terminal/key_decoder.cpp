/*
 * Decodes key presses byte by byte with a state machine that keeps its place from one call to the
 * next. Each byte goes from feed to take, which follows escape sequences by phase_ and hands what
 * lies outside them to take_character; emit_character then maps a non-ASCII character to code page
 * 437. Keys are appended to the caller's DecodedKeys, which is not cleared here. An Escape at the
 * end of a read gives no key yet, so the caller has to go on calling expire, and finish at the
 * end.
 */
#include "joydemo/terminal/key_decoder.h"

namespace joydemo {
namespace {

constexpr std::uint8_t escape_byte = 0x1B;
constexpr std::uint8_t ctrl_c = 0x03;
constexpr std::uint8_t delete_byte = 0x7F;
// The PC's Backspace key gives 8; terminals mostly send DEL for it.
constexpr std::uint8_t backspace_code = 0x08;
constexpr std::uint8_t no_character = 0;

bool is_parameter_or_intermediate(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x3F;
}
bool is_final(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::chrono::nanoseconds now, DecodedKeys& out) {
    for (const char raw : bytes) {
        const auto byte = static_cast<std::uint8_t>(raw);
        // The time runs from the first byte and later ones do not extend it: ESC at 0 ms and [ at
        // 60 ms still expire at 100 ms. A further ESC starts it anew.
        if (idle() || byte == escape_byte) {
            pending_since_ = now;
        }
        take(byte, out);
    }
}

void KeyDecoder::expire(std::chrono::nanoseconds now, DecodedKeys& out) {
    if (!idle() && now - pending_since_ >= escape_timeout) {
        complete_pending(out);
    }
}

void KeyDecoder::finish(DecodedKeys& out) {
    if (!idle()) {
        complete_pending(out);
    }
}

// A sequence or character cut short counts as one key without a code. After Alt that key is
// already in the list, so a letter cut short behind it adds nothing.
void KeyDecoder::complete_pending(DecodedKeys& out) {
    if (phase_ == Phase::escape) {
        out.keys.push_back(escape_key);
    } else if (phase_ != Phase::ground || !swallow_character_) {
        out.keys.push_back(no_character);
    }
    phase_ = Phase::ground;
    utf8_ = cp437::Utf8Decoder{};
    swallow_character_ = false;
}

void KeyDecoder::take(std::uint8_t byte, DecodedKeys& out) {
    switch (phase_) {
        case Phase::ground:
            take_character(byte, out);
            return;
        case Phase::escape:
            if (byte == '[') {
                phase_ = Phase::control;
            } else if (byte == 'O') {
                phase_ = Phase::single_shift;
            } else if (byte == escape_byte) {
                // The first ESC was the Escape key; the phase stays, as the second may open a
                // sequence: ESC ESC [ A gives 27, then 0.
                out.keys.push_back(escape_key);
            } else if (byte == ctrl_c) {
                out.keys.push_back(escape_key);
                phase_ = Phase::ground;
                out.break_request = true;
            } else {
                // Alt with a key: the PC gives such a key no character code.
                out.keys.push_back(no_character);
                phase_ = Phase::ground;
                if (byte >= 0x80 && encoding_ == TextEncoding::utf8) {
                    swallow_character_ = true;
                    take_character(byte, out);
                }
            }
            return;
        case Phase::control:
            if (byte == '[') {
                phase_ = Phase::control_linux;
                return;
            }
            [[fallthrough]];
        case Phase::single_shift:
            if (is_parameter_or_intermediate(byte)) {
                return;
            }
            out.keys.push_back(no_character);
            // Ground is set before take_character, which may change the phase itself: an ESC that
            // cuts this sequence opens the next one.
            phase_ = Phase::ground;
            if (!is_final(byte)) {
                take_character(byte, out);
            }
            return;
        case Phase::control_linux:
            out.keys.push_back(no_character);
            phase_ = Phase::ground;
            if (!is_final(byte)) {
                take_character(byte, out);
            }
            return;
    }
}

void KeyDecoder::take_character(std::uint8_t byte, DecodedKeys& out) {
    // While a character is open, ASCII goes to the UTF-8 decoder too, since it may cut that
    // character short; take_again then has the byte taken afresh.
    if (encoding_ == TextEncoding::utf8 && (byte >= 0x80 || utf8_.in_sequence())) {
        if (const auto decoded = utf8_.feed(byte)) {
            emit_character(*decoded, out);
        }
        if (utf8_.take_again()) {
            take_character(byte, out);
        }
        return;
    }
    if (byte >= 0x80) {
        // A Latin-1 byte equals its Unicode code point: 0xE4 is U+00E4, which becomes 0x84.
        emit_character(byte, out);
    } else if (byte == escape_byte) {
        phase_ = Phase::escape;
    } else if (byte == ctrl_c) {
        out.break_request = true;
    } else if (byte == delete_byte) {
        out.keys.push_back(backspace_code);
    } else {
        out.keys.push_back(byte);
    }
}

void KeyDecoder::emit_character(char32_t code_point, DecodedKeys& out) {
    if (swallow_character_) {
        swallow_character_ = false;
        return;
    }
    // A character that code page 437 lacks still is a key press.
    out.keys.push_back(cp437::from_unicode(code_point).value_or(no_character));
}

}  // namespace joydemo
