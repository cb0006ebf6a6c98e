// Turns the bytes a terminal sends for key presses into joypad's keys.
#pragma once

#include <string_view>
#include <vector>

namespace joypad {

enum class Key {
    up,
    down,
    left,
    right,
    // The corners, for calibrating: Home, Page Up, End and Page Down, as on the numeric
    // keypad (7, 9, 1 and 3 there).
    up_left,
    up_right,
    down_left,
    down_right,
    fire_1,
    fire_2,
    both_fires,
    quit,
};

// Cursor keys, Home, End, Page Up and Page Down arrive as escape sequences (CSI or SS3, with or
// without modifier parameters) that may be split across reads, so the decoder keeps its place
// between calls. Bytes that mean nothing to joypad are dropped.
class KeyDecoder {
  public:
    void feed(std::string_view bytes, std::vector<Key>& keys);

  private:
    enum class Phase {
        ground,
        escape,
        sequence,
    };
    void feed_ground(char byte, std::vector<Key>& keys);
    void finish_sequence(char final_byte, std::vector<Key>& keys) const;

    Phase phase_ = Phase::ground;
    // The first numeric parameter of the sequence under way (e.g. the 5 of ESC [5~).
    int parameter_ = 0;
    bool in_first_parameter_ = true;
};

}  // namespace joypad
