// Cuts the bytes a terminal sends for key presses into tokens: characters, escape
// sequences (CSI and SS3, with their parameters and final byte kept), Alt with a
// character, and the Escape key. Each program then maps tokens onto its own keys.
//
// Sequences and UTF-8 characters may be split between reads, so the tokenizer keeps its
// place. A lone Escape byte can only be told from the start of a sequence by time: when
// nothing follows it within `escape_timeout` it is the Escape key. Time is passed in, so
// that tests need no clock.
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
};

struct Token {
    static constexpr std::size_t body_capacity = 32;

    TokenKind kind = TokenKind::character;
    // The character of `character` and `alt` tokens.
    char32_t code = 0;
    // The final byte of `csi` and `ss3` tokens ('A' for cursor up, '~', 'u' …).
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

    explicit InputTokenizer(InputEncoding encoding) : encoding_(encoding) {}

    // Appends the tokens that `bytes`, which arrived at `now`, complete.
    void feed(std::string_view bytes, std::chrono::nanoseconds now, std::vector<Token>& out);
    // Completes what waits for more bytes once `escape_timeout` has passed since it
    // began: a lone Escape, a sequence or character cut short.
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
    };

    void take(std::uint8_t byte, std::vector<Token>& out);
    void take_ground(std::uint8_t byte, std::vector<Token>& out);
    void take_alt_character(std::uint8_t byte, std::vector<Token>& out);
    void take_sequence_byte(std::uint8_t byte, std::vector<Token>& out);
    void begin_sequence(TokenKind kind);
    void add_to_body(char byte);
    void complete_pending(std::vector<Token>& out);

    InputEncoding encoding_;
    Phase phase_ = Phase::ground;
    cp437::Utf8Decoder utf8_;
    Token sequence_;
    std::chrono::nanoseconds pending_since_{0};
};

}  // namespace terminal
