#include "joypad/status_view.h"

#include <array>
#include <cstdio>

namespace joypad {
namespace {

const char* direction(std::int16_t value, const char* low, const char* high) {
    if (value > 0) {
        return high;
    }
    if (value < 0) {
        return low;
    }
    return "centre";
}

}  // namespace

std::string help_text(std::string_view fifo_path) {
    std::string text;
    text += "joypad: a virtual joystick on ";
    text += fifo_path;
    text += "\r\n";
    text += "Run in another terminal:  JOYDEMO_DEVICE=";
    text += fifo_path;
    text += " joydemo\r\n";
    text += "\r\n";
    text += "  arrow keys, W A S D   push the stick that way while the key is held\r\n";
    text += "  Home, PgUp, End, PgDn push it into that corner (keypad 7 9 1 3)\r\n";
    text += "  space, J              fire button 1\r\n";
    text += "  K, Enter              fire button 2\r\n";
    text += "  B                     both fire buttons (ends the demo)\r\n";
    text += "  Q                     quit\r\n";
    text += "\r\n";
    return text;
}

std::string status_line(const PadState& state, ReaderStatus reader) {
    std::array<char, 128> line{};
    const int length = std::snprintf(
        line.data(), line.size(), "X %3d %-6s  Y %3d %-6s  fire 1 %-4s  fire 2 %-4s  %s",
        old_interface_reading(state.x_value), direction(state.x_value, "left", "right"),
        old_interface_reading(state.y_value), direction(state.y_value, "up", "down"),
        state.fire_1 ? "down" : "up", state.fire_2 ? "down" : "up",
        reader == ReaderStatus::reading ? "joydemo reading    " : "waiting for joydemo");
    if (length < 0) {
        return {};
    }
    return {line.data(), static_cast<std::size_t>(length) < line.size()
                             ? static_cast<std::size_t>(length)
                             : line.size() - 1};
}

}  // namespace joypad
