/*
 * Builds the help and the status line as plain strings; nothing here writes to the terminal or
 * keeps state. The layouts depend on one another: rewrite_hint counts on the help ending in a hint
 * and one blank line, and fitted_status_line picks the wide or the short layout by the help's
 * width. The reader field has the same fixed width in both, so a new status line covers the old
 * one.
 */
#include "joypad/status_view.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace joypad {

std::string shell_word(std::string_view word) {
    const auto plain = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("/._-+:@%,=").find(c) != std::string_view::npos;
    };
    // An empty word is quoted too, as '', since unquoted it would vanish from the command.
    if (!word.empty() && std::all_of(word.begin(), word.end(), plain)) {
        return std::string(word);
    }
    // In single quotes a shell takes every byte as it is but the quote itself, which
    // ends the quoted part, goes in as \' and opens the next.
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string help_text(std::string_view fifo_path, std::string_view joydemo) {
    // Lines of at most 40 columns, so that a narrow terminal does not break them.
    std::string text;
    text += "joypad: a virtual joystick on the FIFO\r\n  ";
    text += fifo_path;
    text += "\r\nRun in another terminal:\r\n  JOYDEMO_DEVICE=";
    text += shell_word(fifo_path);
    text += " ";
    text += shell_word(joydemo);
    text += "\r\n";
    text += "\r\n";
    text += "  arrows, W A S D   push the stick\r\n";
    text += "  Shift+arrows      one step (a cell)\r\n";
    text += "  Home, PgUp        upper left, right\r\n";
    text += "  End, PgDn         lower left, right\r\n";
    text += "  C, 5              back to the centre\r\n";
    text += "  Space, J          fire button 1\r\n";
    text += "  K, Enter          fire button 2\r\n";
    text += "  B                 both (ends joydemo)\r\n";
    text += "  Q                 quit\r\n";
    // Must stay the last line before the blank one: rewrite_hint expects it two rows above the
    // status line.
    text += latch_hint;
    text += "\r\n\r\n";
    return text;
}

std::string rewrite_hint(std::string_view hint, bool in_place) {
    std::string text = "\r\x1b[K";
    // Out of place, the hint takes the status line's row, and the line break gives the next row to
    // the status line.
    if (!in_place) {
        text += hint;
        text += "\r\n";
        return text;
    }
    // Two lines up (the help ends with the hint and a blank line), and back down: the
    // status line never wraps, so these are the help's own lines.
    text += "\x1b[2A";
    text += hint;
    // held_hint has 35 characters and latch_hint 37, so the erase takes away the two left over.
    text += "\x1b[K\x1b[2B\r";
    return text;
}

namespace {

// The line's last nine columns: who reads, or how many keys wait.
std::string reader_field(ReaderStatus reader, std::size_t keys_waiting) {
    if (keys_waiting == 0) {
        return reader == ReaderStatus::reading ? "reading  " : "no reader";
    }
    constexpr std::size_t width = 9;
    // 3 gives "3 waiting", just 9 characters; 12 would give 10, so it becomes "12 wait", padded
    // with two spaces.
    std::string field = std::to_string(keys_waiting) + " waiting";
    if (field.size() > width) {
        field = std::to_string(keys_waiting) + " wait";
    }
    // "9999 wait" still fits; from 10000 on the number is dropped.
    if (field.size() > width) {
        field = "many wait";
    }
    field.resize(width, ' ');
    return field;
}

}  // namespace

std::string status_line(const PadState& state, ReaderStatus reader, std::size_t keys_waiting) {
    std::array<char, 64> line{};
    const int length =
        std::snprintf(line.data(), line.size(), "X %3d Y %3d  F1 %-4s F2 %-4s  %s",
                      old_interface_reading(state.x_value), old_interface_reading(state.y_value),
                      state.fire_1 ? "down" : "up", state.fire_2 ? "down" : "up",
                      reader_field(reader, keys_waiting).c_str());
    if (length < 0) {
        return {};
    }
    // snprintf returns the length the whole text needed, which can exceed what it stored, so the
    // length is held to 63 of the 64 bytes.
    return {line.data(), static_cast<std::size_t>(length) < line.size()
                             ? static_cast<std::size_t>(length)
                             : line.size() - 1};
}

std::string short_status_line(const PadState& state, ReaderStatus reader,
                              std::size_t keys_waiting) {
    std::array<char, 64> line{};
    const int length = std::snprintf(
        line.data(), line.size(), "X%3d Y%3d 1:%s 2:%s %s", old_interface_reading(state.x_value),
        old_interface_reading(state.y_value), state.fire_1 ? "dn" : "up",
        state.fire_2 ? "dn" : "up", reader_field(reader, keys_waiting).c_str());
    if (length < 0) {
        return {};
    }
    return {line.data(), std::min(static_cast<std::size_t>(length), line.size() - 1)};
}

std::string fitted_status_line(const PadState& state, ReaderStatus reader,
                               std::optional<int> columns, std::size_t keys_waiting) {
    if (!columns || *columns >= help_width) {
        return status_line(state, reader, keys_waiting);
    }
    std::string line = short_status_line(state, reader, keys_waiting);
    // The 29 characters stay whole at 30 columns and become 28 at 29. A width of 1 is left uncut,
    // as nothing would remain.
    if (*columns > 1 && line.size() >= static_cast<std::size_t>(*columns)) {
        line.resize(static_cast<std::size_t>(*columns) - 1);
    }
    return line;
}

// An unknown width gives false, in step with fitted_status_line, which then picks the full line.
bool help_wraps(std::optional<int> columns) {
    return columns && *columns < help_width;
}

}  // namespace joypad
