// Cuts the bytes a terminal sends for key presses into tokens: characters, escape
// sequences (CSI and SS3, with their parameters and final byte kept), Alt with a
// character, the Escape key, and the control strings a terminal answers questions with.
// Each program then maps tokens onto its own keys.
//
// Sequences and UTF-8 characters may be split between reads, so the tokenizer keeps its
// place. A lone Escape byte can only be told from the start of a sequence by time: when
// nothing follows it within `escape_timeout` it is the Escape key. Time is passed in, so
// that tests need no clock.
//
// Control strings (OSC, DCS, APC, PM, SOS) are taken whole, because an answer read as
// keys would act as keys: the background colour a neighbour asked for, ESC ] 11 ; rgb:…,
// would otherwise be Alt+] and then the keys 1 and b. Only their 7-bit forms (ESC and
// one byte) begin and end one: the tokenizer knows no 8-bit C1 controls at all, and in
// UTF-8 input those bytes are parts of characters (0x9C, the 8-bit ST, is one in ✜).
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/cp437.h"

namespace terminal {

enum class InputEncoding {
    utf8,
    // One byte a character (Latin-1 and the like): a byte is its own code.
    single_byte,
};

enum class TokenKind : std::uint8_t {
    // A character: its code point (UTF-8) or byte (single-byte). Control characters
    // (Enter, Tab, Ctrl+letter, DEL) are characters too; ESC never is. Malformed UTF-8
    // gives U+FFFD.
    character,
    // ESC with nothing after it in time, or ESC followed by another ESC.
    escape_key,
    // ESC followed by a character: Alt with that character, in `code`.
    alt,
    // ESC [ body final. The Linux console's F1 to F5 (ESC [ [ A to E) come as a CSI
    // token whose body is "[".
    csi,
    // ESC O body final.
    ss3,
    // A sequence cut short: by a byte that cannot continue it (which is then taken
    // afresh), by the time-out or by the end of the input.
    broken_sequence,
    // ESC ] (OSC), ESC P (DCS), ESC _ (APC), ESC ^ (PM) or ESC X (SOS), its body, and
    // the terminator ST (ESC \) or BEL: no key, mostly a terminal's answer. The
    // introducer's letter is in `final_byte`. A string that breaks off (see
    // `InputTokenizer::string_length_limit`) gives no token at all.
    control_string,
};

struct Token {
    static constexpr std::size_t body_capacity = 32;

    TokenKind kind = TokenKind::character;
    // The character of `character` and `alt` tokens.
    char32_t code = 0;
    // The final byte of `csi` and `ss3` tokens ('A' for cursor up, '~', 'u' …), the
    // introducer of a `control_string` (']', 'P', '_', '^' or 'X').
    char final_byte = 0;
    // The bytes between the introducer and the final byte, as far as they fit.
    std::array<char, body_capacity> body_bytes{};
    std::uint8_t body_length = 0;
    // The body went on beyond `body_capacity`; what is kept is its beginning.
    bool body_truncated = false;

    std::string_view body() const { return {body_bytes.data(), body_length}; }
    // The private marker a body may begin with ('<', '=', '>' or '?'), else 0.
    char marker() const;
    // The number in parameter `field` (fields are separated by ';', counted from 0),
    // sub-parameter `part` (separated by ':'). Empty when it is absent, empty, not a
    // number or above 2^32 - 1. "CSI 97;1:3u" has 97 in (0, 0), 1 in (1, 0), 3 in (1, 1).
    std::optional<std::uint32_t> number(std::size_t field, std::size_t part = 0) const;

    friend bool operator==(const Token&, const Token&) = default;
};

// The kitty keyboard protocol's event type, reported when a program asks for it with
// "CSI > 2 u" or more (CSI key ; modifiers:event u, and the cursor keys' CSI 1;m:e A).
enum class KeyEvent { press, repeat, release };
// A press wherever the token says nothing else.
KeyEvent key_event(const Token& token);

// The flags of the terminal's answer to the question which keyboard enhancement is on
// ("CSI ? u", answered "CSI ? flags u"), or nothing for any other token.
std::optional<std::uint32_t> keyboard_mode_answer(const Token& token);
// The flag of that answer that says key repeats and releases are reported.
inline constexpr std::uint32_t reports_event_types = 2;

class InputTokenizer {
  public:
    static constexpr std::chrono::milliseconds escape_timeout{100};
    // The longest control string body taken as one: far beyond any answer to the
    // questions a program asks of a terminal (a colour, a keyboard mode, a capability).
    // A longer string is dropped, and the bytes past the limit are still no keys: they
    // are swallowed up to its terminator. Ending the string at the limit instead would
    // turn the rest of an overlong answer into keys, the very fault strings are taken
    // whole against.
    //
    // A string also ends, dropped, when another escape sequence begins in it (its ESC is
    // then that sequence's), and when nothing more of it comes for `escape_timeout`: a
    // pause that long is no answer going on but keys typed later, which must not vanish.
    // So an unterminated string swallows only what follows it without a pause. A string
    // introducer with nothing after it in time (or before the next sequence) was Alt
    // with that letter, and is given as such.
    static constexpr std::size_t string_length_limit = 4096;

    explicit InputTokenizer(InputEncoding encoding) : encoding_(encoding) {}

    // Appends the tokens that `bytes`, which arrived at `now`, complete.
    void feed(std::string_view bytes, std::chrono::nanoseconds now, std::vector<Token>& out);
    // Completes what waits for more bytes once `escape_timeout` has passed since it
    // began (a lone Escape, a sequence or character cut short), or for a control string
    // since its last byte.
    void expire(std::chrono::nanoseconds now, std::vector<Token>& out);
    // The input is at its end: whatever is begun is completed.
    void finish(std::vector<Token>& out);
    bool idle() const { return phase_ == Phase::ground && !utf8_.in_sequence(); }

  private:
    enum class Phase : std::uint8_t {
        ground,
        escape,         // ESC seen
        alt_character,  // ESC and the first bytes of a UTF-8 character
        control,        // ESC [ and its body
        control_linux,  // ESC [ [, the Linux console's F1 to F5
        single_shift,   // ESC O and its body
        string_body,    // a control string's introducer and body
        string_escape,  // ESC in a control string: ST, or a new sequence
    };

    void take(std::uint8_t byte, std::vector<Token>& out);
    void take_ground(std::uint8_t byte, std::vector<Token>& out);
    void take_alt_character(std::uint8_t byte, std::vector<Token>& out);
    void take_sequence_byte(std::uint8_t byte, std::vector<Token>& out);
    void begin_sequence(TokenKind kind);
    void add_to_body(char byte);
    void complete_pending(std::vector<Token>& out);
    bool in_string() const {
        return phase_ == Phase::string_body || phase_ == Phase::string_escape;
    }
    void take_string_byte(std::uint8_t byte, std::vector<Token>& out);
    void end_string(std::vector<Token>& out);
    void break_off_string(std::vector<Token>& out);

    InputEncoding encoding_;
    Phase phase_ = Phase::ground;
    cp437::Utf8Decoder utf8_;
    Token sequence_;
    // The body's length so far, counted up to one past `string_length_limit`.
    std::size_t string_length_ = 0;
    std::chrono::nanoseconds pending_since_{0};
};

}  // namespace terminal
