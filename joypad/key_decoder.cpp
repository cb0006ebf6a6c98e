/*
 * Turns terminal bytes into keys with a state machine of three phases: ground, after an ESC, and
 * inside a sequence. The phase and the first number read so far live in members, so a sequence may
 * be split over several calls of feed. In ground a byte goes to feed_ground, which either appends
 * a key or starts an escape; a sequence's last byte goes to finish_sequence. Keys are appended to
 * the caller's vector in input order, and what it already holds is kept.
 */
#include "joypad/key_decoder.h"

namespace joypad {
namespace {

constexpr char escape_byte = 0x1B;
constexpr char ctrl_c = 0x03;
constexpr char ctrl_d = 0x04;

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::vector<Key>& keys) {
    for (const char byte : bytes) {
        // Plain char may be signed, which would make bytes from 0x80 up negative in the range
        // checks below.
        const auto code = static_cast<unsigned char>(byte);
        switch (phase_) {
            case Phase::ground:
                feed_ground(byte, keys);
                break;
            case Phase::escape:
                if (byte == '[' || byte == 'O') {
                    phase_ = Phase::sequence;
                    // The number is built digit by digit, so it must start from 0 each time: after
                    // ESC [5~, a following ESC [6~ would otherwise read as 56.
                    parameter_ = 0;
                    in_first_parameter_ = true;
                } else if (byte != escape_byte) {
                    // Alt+key arrives as ESC and the key: take the key.
                    phase_ = Phase::ground;
                    feed_ground(byte, keys);
                }
                break;
            case Phase::sequence:
                if (code >= '0' && code <= '9') {
                    // Digits are dropped once the number has reached 1000, so it stays at 9999 or
                    // below however long the input is: 57427 stops at 5742, which no key uses.
                    if (in_first_parameter_ && parameter_ < 1000) {
                        parameter_ = parameter_ * 10 + (code - '0');
                    }
                    break;
                }
                if (code >= 0x20 && code <= 0x3F) {
                    // Only the first number picks a key. In ESC [5;2~ the semicolon closes it at
                    // 5, and the 2 is skipped.
                    in_first_parameter_ = false;
                    break;  // parameters and intermediates, e.g. the modifiers of ESC [1;5A
                }
                // The phase goes back to ground before the byte is handed on, because feed_ground
                // may itself move it to escape. With ESC [1 ESC [A, setting it afterwards would
                // lose the second ESC, and with it the up.
                phase_ = Phase::ground;
                if (code >= 0x40 && code <= 0x7E) {
                    finish_sequence(byte, keys);
                } else {
                    feed_ground(byte, keys);  // a broken sequence: start afresh
                }
                break;
        }
    }
}

// Letters decide the key by themselves, whatever the number; only the tilde looks at parameter_.
void KeyDecoder::finish_sequence(char final_byte, std::vector<Key>& keys) const {
    switch (final_byte) {
        case 'A':
            keys.push_back(Key::up);
            break;
        case 'B':
            keys.push_back(Key::down);
            break;
        case 'C':
            keys.push_back(Key::right);
            break;
        case 'D':
            keys.push_back(Key::left);
            break;
        case 'H':
            keys.push_back(Key::up_left);
            break;
        case 'F':
            keys.push_back(Key::down_left);
            break;
        case '~':
            // Home and End have two numbers each, from the VT220 and from rxvt.
            switch (parameter_) {
                case 1:
                case 7:
                    keys.push_back(Key::up_left);
                    break;
                case 4:
                case 8:
                    keys.push_back(Key::down_left);
                    break;
                case 5:
                    keys.push_back(Key::up_right);
                    break;
                case 6:
                    keys.push_back(Key::down_right);
                    break;
                default:
                    break;  // function keys and the like
            }
            break;
        default:
            break;
    }
}

void KeyDecoder::feed_ground(char byte, std::vector<Key>& keys) {
    switch (byte) {
        case escape_byte:
            // ESC gives no key of its own. The phase waits for the next byte, even when that comes
            // in a later call of feed.
            phase_ = Phase::escape;
            break;
        case 'w':
        case 'W':
            keys.push_back(Key::up);
            break;
        case 'a':
        case 'A':
            keys.push_back(Key::left);
            break;
        case 's':
        case 'S':
            keys.push_back(Key::down);
            break;
        case 'd':
        case 'D':
            keys.push_back(Key::right);
            break;
        // The numeric keypad with Num Lock on.
        case '8':
            keys.push_back(Key::up);
            break;
        case '2':
            keys.push_back(Key::down);
            break;
        case '4':
            keys.push_back(Key::left);
            break;
        case '6':
            keys.push_back(Key::right);
            break;
        case '7':
            keys.push_back(Key::up_left);
            break;
        case '9':
            keys.push_back(Key::up_right);
            break;
        case '1':
            keys.push_back(Key::down_left);
            break;
        case '3':
            keys.push_back(Key::down_right);
            break;
        case ' ':
        case 'j':
        case 'J':
            keys.push_back(Key::fire_1);
            break;
        case 'k':
        case 'K':
        case '\r':
        case '\n':
            keys.push_back(Key::fire_2);
            break;
        case 'b':
        case 'B':
            keys.push_back(Key::both_fires);
            break;
        case 'q':
        case 'Q':
        // Ctrl+C and Ctrl+D arrive as bytes only where the terminal driver does not act on them
        // itself, as in raw mode.
        case ctrl_c:
        case ctrl_d:
            keys.push_back(Key::quit);
            break;
        // Other bytes are ignored. A UTF-8 character beyond ASCII ends up here byte by byte, and
        // as each of its bytes is 0x80 or above, none can pass for a key.
        default:
            break;
    }
}

}  // namespace joypad
