// Writing to a terminal (or whatever stands in for it) until every byte is out.
#pragma once

#include <string_view>

namespace terminal {

// Writes all of `bytes` to `fd`, going on after a signal interrupted the write and
// waiting on a non-blocking descriptor that is full. False when the descriptor refused
// the rest (errno says why). Only write(2) and poll(2) are called, so it is safe inside
// a signal handler.
[[nodiscard]] bool write_all(int fd, std::string_view bytes);

}  // namespace terminal
