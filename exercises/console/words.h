// Reading one word from an Input.
#pragma once

#include <span>

#include "exercises/console/input.h"

namespace console {

// Passes over white space, then takes every byte up to the next white-space byte or
// the end of the input (bytes 0x80 to 0xFF belong to the word); the white space that
// ends the word stays pending. The word is stored NUL-ended in `buffer`; a word too long
// for it is cut to `buffer.size() - 1` bytes and the rest of the word is dropped, so that
// it is not taken as the next answer. False, with `buffer` untouched, when the input
// ended before a word.
bool read_word(Input& input, std::span<char> buffer);

}  // namespace console
