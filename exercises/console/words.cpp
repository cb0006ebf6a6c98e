/*
 * Peeks at each byte before advancing, so the white space that stops the loop is never consumed; a
 * full buffer stops only the storing.
 */
#include "exercises/console/words.h"

#include <cstddef>

namespace console {

bool read_word(Input& input, std::span<char> buffer) {
    skip_white_space(input);
    if (input.peek() == Input::end || buffer.empty()) {
        return false;
    }
    // The last place is kept for the NUL.
    const std::size_t capacity = buffer.size() - 1;
    std::size_t length = 0;
    for (int byte = input.peek(); byte != Input::end && !is_white_space(byte);
         byte = input.peek()) {
        if (length < capacity) {
            buffer[length++] = static_cast<char>(static_cast<unsigned char>(byte));
        }
        input.advance();
    }
    buffer[length] = '\0';
    return true;
}

}  // namespace console
