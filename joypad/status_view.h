// The text joypad shows: its help, and one line with the state it sends.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "joypad/pad_state.h"

namespace joypad {

enum class ReaderStatus {
    // Nobody has the FIFO open for reading.
    waiting,
    // Someone has it open for reading.
    reading,
};

// How the stick behaves at a terminal that reports no key releases, in one line.
inline constexpr std::string_view latch_hint = "A push stays until C or its opposite.";
// The same where the terminal reports releases.
inline constexpr std::string_view held_hint = "A push lasts while its key is held.";

// The hint for the scheme that has taken over, written from the start of the status line:
// over the help's last line when the help is still `in_place` above it, else on the
// status line's place, the status line to follow on the next.
std::string rewrite_hint(std::string_view hint, bool in_place);

// Lines end in CR LF, as the terminal in raw mode needs them. `joydemo` is the command
// that starts joydemo, as the user would type it.
std::string help_text(std::string_view fifo_path, std::string_view joydemo);

// `word` as a shell takes it back whole: as it is when it holds nothing a shell would act
// on, else in single quotes, so that the command shown can be copied as it stands.
std::string shell_word(std::string_view word);

// The state as the reader will see it (readings 1..255, centre 128: X 1 is left, Y 1 up)
// and whether anyone has the FIFO open to read it, or, while keys wait for the reader to
// take the ones before, how many ("3 waiting"). Always the same width, 39 columns, so
// that it overwrites itself in place even on a 40-column terminal.
std::string status_line(const PadState& state, ReaderStatus reader, std::size_t keys_waiting = 0);
// The same in at most `short_status_width` columns, for a terminal narrower than 40.
inline constexpr std::size_t short_status_width = 29;
std::string short_status_line(const PadState& state, ReaderStatus reader,
                              std::size_t keys_waiting = 0);
// The help's widest line: narrower terminals wrap it.
inline constexpr int help_width = 40;

// The state in the form that fits a terminal `columns` wide (nothing: its width unknown),
// cut short where even that one does not: a line that wrapped could not overwrite itself
// with a carriage return.
std::string fitted_status_line(const PadState& state, ReaderStatus reader,
                               std::optional<int> columns, std::size_t keys_waiting = 0);
// Whether the help takes more rows than its lines on a terminal `columns` wide.
bool help_wraps(std::optional<int> columns);

}  // namespace joypad
