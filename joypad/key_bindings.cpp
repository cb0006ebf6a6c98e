#include "joypad/key_bindings.h"

#include <cstdint>

namespace joypad {
namespace {

using terminal::TokenKind;

struct CharacterBinding {
    char32_t character;
    Key key;
};

constexpr CharacterBinding character_bindings[] = {
    {'w', Key::up},
    {'W', Key::up},
    {'a', Key::left},
    {'A', Key::left},
    {'s', Key::down},
    {'S', Key::down},
    {'d', Key::right},
    {'D', Key::right},
    // The numeric keypad with Num Lock on.
    {'8', Key::up},
    {'2', Key::down},
    {'4', Key::left},
    {'6', Key::right},
    {'7', Key::up_left},
    {'9', Key::up_right},
    {'1', Key::down_left},
    {'3', Key::down_right},
    {'5', Key::centre},
    {'c', Key::centre},
    {'C', Key::centre},
    {' ', Key::fire_1},
    {'j', Key::fire_1},
    {'J', Key::fire_1},
    {'k', Key::fire_2},
    {'K', Key::fire_2},
    {'\r', Key::fire_2},
    {'\n', Key::fire_2},
    {'b', Key::both_fires},
    {'B', Key::both_fires},
    {'q', Key::quit},
    {'Q', Key::quit},
    {0x03, Key::quit},  // Ctrl+C
    {0x04, Key::quit},  // Ctrl+D
};

constexpr std::uint32_t any_number = 0xFFFFFFFF;
// The keypad's middle key without Num Lock, in key reports.
constexpr std::uint32_t keypad_begin = 57427;

struct SequenceBinding {
    char final_byte;
    // The sequence's first number (the 5 of ESC [5~), or any_number.
    std::uint32_t first_number;
    Key key;
};

constexpr SequenceBinding sequence_bindings[] = {
    {'A', any_number, Key::up},
    {'B', any_number, Key::down},
    {'C', any_number, Key::right},
    {'D', any_number, Key::left},
    {'H', any_number, Key::up_left},
    {'F', any_number, Key::down_left},
    // The keypad's middle key without Num Lock ("Begin").
    {'E', any_number, Key::centre},
    // Home and End have two numbers each, from the VT220 and from rxvt.
    {'~', 1, Key::up_left},
    {'~', 7, Key::up_left},
    {'~', 4, Key::down_left},
    {'~', 8, Key::down_left},
    {'~', 5, Key::up_right},
    {'~', 6, Key::down_right},
    {'~', keypad_begin, Key::centre},
    // rxvt's Shift with the cursor keys.
    {'a', any_number, Key::step_up},
    {'b', any_number, Key::step_down},
    {'c', any_number, Key::step_right},
    {'d', any_number, Key::step_left},
};

struct KeyCodeBinding {
    std::uint32_t code;
    Key key;
};

// The numeric keypad's keys in key reports (with and without Num Lock), which have codes
// of their own there.
constexpr KeyCodeBinding keypad_bindings[] = {
    {57400, Key::down_left}, {57401, Key::down},      {57402, Key::down_right},
    {57403, Key::left},      {57404, Key::centre},    {57405, Key::right},
    {57406, Key::up_left},   {57407, Key::up},        {57408, Key::up_right},
    {57414, Key::fire_2},  // Enter
    {57417, Key::left},      {57418, Key::right},     {57419, Key::up},
    {57420, Key::down},      {57421, Key::up_right},  {57422, Key::down_right},
    {57423, Key::up_left},   {57424, Key::down_left}, {keypad_begin, Key::centre},
};

constexpr std::uint32_t shift_modifier = 1;
constexpr std::uint32_t ctrl_modifier = 4;

// The modifier bits of a sequence's second field, which holds 1 + the bits.
std::uint32_t modifier_bits(const terminal::Token& token) {
    const std::uint32_t field = token.number(1).value_or(1);
    return field > 0 ? field - 1 : 0;
}

std::optional<Key> step_of(Key key) {
    switch (key) {
        case Key::up:
            return Key::step_up;
        case Key::down:
            return Key::step_down;
        case Key::left:
            return Key::step_left;
        case Key::right:
            return Key::step_right;
        default:
            return std::nullopt;
    }
}

std::optional<Key> key_for_character(char32_t character) {
    for (const CharacterBinding& binding : character_bindings) {
        if (binding.character == character) {
            return binding.key;
        }
    }
    return std::nullopt;
}

std::optional<Key> key_for_report(const terminal::Token& token) {
    const auto code = token.number(0);
    if (!code) {
        return std::nullopt;
    }
    if ((modifier_bits(token) & ctrl_modifier) != 0) {
        switch (*code) {
            case 'c':
            case 'd':
                return Key::quit;
            case 'z':
                return Key::suspend;
            case '\\':
                return Key::quit_by_signal;
            default:
                return std::nullopt;
        }
    }
    for (const KeyCodeBinding& binding : keypad_bindings) {
        if (binding.code == *code) {
            return binding.key;
        }
    }
    // Escape, Tab and the like are no keys of joypad's; Enter is.
    if (*code < 0x20 && *code != '\r') {
        return std::nullopt;
    }
    return key_for_character(*code);
}

std::optional<Key> key_for_sequence(const terminal::Token& token) {
    // Private sequences and the Linux console's function keys (ESC [ [ A) are no keys
    // of joypad's.
    if (token.marker() != 0 || token.body().starts_with('[')) {
        return std::nullopt;
    }
    if (token.kind == TokenKind::csi && token.final_byte == 'u') {
        return key_for_report(token);
    }
    const std::uint32_t first = token.number(0).value_or(0);
    for (const SequenceBinding& binding : sequence_bindings) {
        if (binding.final_byte == token.final_byte &&
            (binding.first_number == any_number || binding.first_number == first)) {
            const std::optional<Key> step = step_of(binding.key);
            return step && (modifier_bits(token) & shift_modifier) != 0 ? *step : binding.key;
        }
    }
    return std::nullopt;
}

}  // namespace

std::uint64_t key_identity(const terminal::Token& token) {
    if (token.kind != TokenKind::csi && token.kind != TokenKind::ss3) {
        return token.code;
    }
    // The cursor keys' 1 may be left out ("CSI A", "CSI 1;1:3A").
    const std::uint64_t number = token.number(0).value_or(1);
    return (std::uint64_t{1} << 48) |
           (std::uint64_t{static_cast<unsigned char>(token.final_byte)} << 32) | number;
}

std::optional<Key> key_for(const terminal::Token& token) {
    switch (token.kind) {
        case TokenKind::character:
        case TokenKind::alt:
            return key_for_character(token.code);
        case TokenKind::csi:
        case TokenKind::ss3:
            return key_for_sequence(token);
        case TokenKind::escape_key:
        case TokenKind::broken_sequence:
        case TokenKind::control_string:  // a terminal's answer
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace joypad
