// Any bytes at all, split anywhere, give the same tokens as when fed whole, and nothing
// is left half taken at the end of the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "common/terminal/input_tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte steers the run and is not fed: its lowest bit picks the encoding, the others
    // a piece length from 1 to 16. 0x07, for instance, gives single-byte input in pieces of 4.
    const auto encoding =
        (data[0] & 1) != 0 ? terminal::InputEncoding::single_byte : terminal::InputEncoding::utf8;
    const std::size_t chunk = 1 + (data[0] >> 1) % 16;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    // Both runs stand at one moment, so no time-out can fall between two pieces and make their
    // tokens differ.
    const std::chrono::nanoseconds now{0};

    terminal::InputTokenizer whole_tokenizer(encoding);
    std::vector<terminal::Token> whole;
    whole_tokenizer.feed(bytes, now, whole);
    whole_tokenizer.finish(whole);

    terminal::InputTokenizer split_tokenizer(encoding);
    std::vector<terminal::Token> split;
    for (std::size_t start = 0; start < bytes.size(); start += chunk) {
        split_tokenizer.feed(bytes.substr(start, chunk), now, split);
    }
    split_tokenizer.finish(split);
    if (split != whole || !split_tokenizer.idle()) {
        std::abort();
    }
    for (const terminal::Token& token : whole) {
        if (token.body_length > terminal::Token::body_capacity) {
            std::abort();
        }
        // The result does not matter: the call runs the number parser over whatever body came up,
        // with a field from 0 to 3.
        [[maybe_unused]] const auto number = token.number(token.body_length % 4, 1);
    }
    return 0;
}
