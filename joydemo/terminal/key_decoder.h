// Turns the bytes a terminal sends for key presses into the keys of the PC keyboard: a
// code page 437 character code, or 0 for a key without one (cursor and function keys,
// Alt with a key), with Ctrl+C as the break request.
//
// Escape sequences may be split between reads, so the decoder keeps its place. A lone
// Escape byte can only be told from the start of a sequence by time: when nothing
// follows it within `escape_timeout` it is the Escape key.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/cp437.h"
#include "joydemo/terminal/terminal_text.h"

namespace joydemo {

struct DecodedKeys {
    std::vector<std::uint8_t> keys;
    bool break_request = false;
};

class KeyDecoder {
  public:
    static constexpr std::chrono::milliseconds escape_timeout{100};
    static constexpr std::uint8_t escape_key = 27;

    explicit KeyDecoder(TextEncoding encoding) : encoding_(encoding) {}

    // Decodes `bytes`, which arrived at `now`.
    void feed(std::string_view bytes, std::chrono::nanoseconds now, DecodedKeys& out);
    // Completes what waits for more bytes once `escape_timeout` has passed since it
    // began: a lone Escape, a sequence or character cut short.
    void expire(std::chrono::nanoseconds now, DecodedKeys& out);
    // The input is at its end: whatever is begun is completed.
    void finish(DecodedKeys& out);
    bool idle() const { return phase_ == Phase::ground && !utf8_.in_sequence(); }

  private:
    enum class Phase {
        ground,
        escape,         // ESC seen
        control,        // ESC [ and its parameter bytes
        control_linux,  // ESC [ [, the Linux console's F1 to F5
        single_shift,   // ESC O and its parameter bytes
    };

    void take(std::uint8_t byte, DecodedKeys& out);
    void take_character(std::uint8_t byte, DecodedKeys& out);
    void emit_character(char32_t code_point, DecodedKeys& out);
    void complete_pending(DecodedKeys& out);

    TextEncoding encoding_;
    Phase phase_ = Phase::ground;
    cp437::Utf8Decoder utf8_;
    // Alt with a non-ASCII letter arrives as ESC and the letter: the letter is part of
    // the one key and must not count again.
    bool swallow_character_ = false;
    std::chrono::nanoseconds pending_since_{0};
};

}  // namespace joydemo
