// NUL-ended byte strings in fixed buffers, never written past their end.
#pragma once

#include <cstddef>
#include <span>

namespace console {

// The number of bytes before the NUL byte, at most `text.size()`.
std::size_t text_length(std::span<const char> text);

// Equal when both hold the same bytes before their NUL byte.
bool same_text(std::span<const char> first, std::span<const char> second);

// Appends the string in `text` behind the string in `buffer`, cutting what does not fit,
// and keeps `buffer` NUL-ended.
void append_text(std::span<char> buffer, std::span<const char> text);

}  // namespace console
