// Turns the bytes a terminal sends for key presses into the keys of the PC keyboard: a
// code page 437 character code, or 0 for a key without one (cursor and function keys,
// Alt with a key), with Ctrl+C as the break request. The suite's tokenizer cuts the
// bytes into tokens; a table says what each token is on the PC.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/terminal/input_tokenizer.h"
#include "joydemo/terminal/terminal_text.h"

namespace joydemo {

struct DecodedKeys {
    std::vector<std::uint8_t> keys;
    // Ctrl+C presses among them, each a Break.
    int break_requests = 0;
};

// The PC meaning of one token, appended to `out`.
void add_pc_keys(const terminal::Token& token, DecodedKeys& out);

class PcKeyDecoder {
  public:
    static constexpr std::chrono::milliseconds escape_timeout =
        terminal::InputTokenizer::escape_timeout;
    static constexpr std::uint8_t escape_key = 27;

    explicit PcKeyDecoder(TextEncoding encoding);

    // Decodes `bytes`, which arrived at `now`.
    void feed(std::string_view bytes, std::chrono::nanoseconds now, DecodedKeys& out);
    // Completes what waits for more bytes once `escape_timeout` has passed since it
    // began: a lone Escape, a sequence or character cut short.
    void expire(std::chrono::nanoseconds now, DecodedKeys& out);
    // The input is at its end: whatever is begun is completed.
    void finish(DecodedKeys& out);
    bool idle() const { return tokenizer_.idle(); }

  private:
    void add_tokens(DecodedKeys& out);

    terminal::InputTokenizer tokenizer_;
    std::vector<terminal::Token> tokens_;
};

}  // namespace joydemo
