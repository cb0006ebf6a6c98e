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
};

std::optional<Key> key_for_character(char32_t character) {
    for (const CharacterBinding& binding : character_bindings) {
        if (binding.character == character) {
            return binding.key;
        }
    }
    return std::nullopt;
}

std::optional<Key> key_for_sequence(const terminal::Token& token) {
    // Private sequences and the Linux console's function keys (ESC [ [ A) are no keys
    // of joypad's.
    if (token.marker() != 0 || token.body().starts_with('[')) {
        return std::nullopt;
    }
    const std::uint32_t first = token.number(0).value_or(0);
    for (const SequenceBinding& binding : sequence_bindings) {
        if (binding.final_byte == token.final_byte &&
            (binding.first_number == any_number || binding.first_number == first)) {
            return binding.key;
        }
    }
    return std::nullopt;
}

}  // namespace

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
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace joypad
