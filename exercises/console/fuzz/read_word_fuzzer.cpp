// read_word and discard_pending over any bytes, from a file and from a terminal (UTF-8
// or not): no
// crash or undefined behaviour, a word is never longer than 21 bytes, never holds white
// space, and the byte left pending is white space or the end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "exercises/console/input.h"
#include "exercises/console/text.h"
#include "exercises/console/words.h"

namespace {

void read_all_words(std::string_view bytes, console::Input::Source source) {
    console::Input input(bytes, source);
    for (;;) {
        char word[22];
        for (char& byte : word) {
            byte = 'U';  // anything a missing NUL byte would show up in
        }
        if (!console::read_word(input, word)) {
            if (input.peek() != console::Input::end) {
                std::abort();
            }
            return;
        }
        const std::size_t length = console::text_length(word);
        if (length > 21) {
            std::abort();
        }
        for (std::size_t i = 0; i < length; ++i) {
            if (console::is_white_space(static_cast<unsigned char>(word[i]))) {
                std::abort();
            }
        }
        const int next = input.peek();
        if (next != console::Input::end && !console::is_white_space(next)) {
            std::abort();
        }
        input.discard_pending();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    read_all_words(bytes, console::Input::Source::file);
    read_all_words(bytes, console::Input::Source::terminal);
    read_all_words(bytes, console::Input::Source::utf8_terminal);
    return 0;
}
