// Writing to a terminal (or whatever stands in for it) until every byte is out, or, from
// a signal handler, until a bound.
#pragma once

#include <string_view>

namespace terminal {

// Writes all of `bytes` to `fd`, going on after a signal interrupted the write and
// waiting on a non-blocking descriptor that is full. False when the descriptor refused
// the rest (errno says why). Only write(2) and poll(2) are called, so it is safe inside
// a signal handler.
[[nodiscard]] bool write_all(int fd, std::string_view bytes);

// As write_all, but gives up once `budget_ms` have passed with bytes still left: a
// terminal whose output is stopped (tcflow's TCOOFF, a flow-controlled line)
// takes nothing until someone starts it again, and a signal handler must not wait for
// that. The open file is made non-blocking for the while and its flags given back after,
// so a program sharing it sees them as they were. Only write(2), poll(2), fcntl(2) and
// clock_gettime(2) are called, all async-signal-safe; errno is kept.
[[nodiscard]] bool write_all_within(int fd, std::string_view bytes, int budget_ms);

// How long the writes after a request to end may wait for a terminal that takes nothing,
// all of them together: time enough for a terminal that is merely slow, short enough that
// an end by a signal still looks like one.
inline constexpr int ending_write_budget_ms = 300;

// What is left of ending_write_budget_ms, for write_all_within, counted from the first
// call on: however many writes follow a request to end (the last status line, the
// terminal's sequences, a message), the end comes within the one budget. Not for a
// signal handler; once per process, as an end is.
[[nodiscard]] int ending_write_budget_left_ms();

}  // namespace terminal
