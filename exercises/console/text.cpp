/*
 * Both other functions measure their strings through `text_length`, which stops at the span's end,
 * so a buffer lacking its NUL byte is still handled within its bounds.
 */
#include "exercises/console/text.h"

#include <string_view>

namespace console {

std::size_t text_length(std::span<const char> text) {
    std::size_t length = 0;
    while (length < text.size() && text[length] != '\0') {
        ++length;
    }
    return length;
}

bool same_text(std::span<const char> first, std::span<const char> second) {
    return std::string_view(first.data(), text_length(first)) ==
           std::string_view(second.data(), text_length(second));
}

void append_text(std::span<char> buffer, std::span<const char> text) {
    if (buffer.empty()) {
        return;
    }
    std::size_t end = text_length(buffer);
    if (end == buffer.size()) {
        end = buffer.size() - 1;  // a buffer without its NUL byte gets one
    }
    const std::size_t length = text_length(text);
    // `end + 1` keeps the last byte free for the NUL: a buffer of 8 holding "Hans" takes three
    // more bytes.
    for (std::size_t i = 0; i < length && end + 1 < buffer.size(); ++i) {
        buffer[end++] = text[i];
    }
    buffer[end] = '\0';
}

}  // namespace console
