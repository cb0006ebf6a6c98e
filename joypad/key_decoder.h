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
    fire_1,
    fire_2,
    both_fires,
    quit,
};

// Cursor keys arrive as escape sequences (CSI or SS3, with or without modifier
// parameters) that may be split across reads, so the decoder keeps its place between
// calls. Bytes that mean nothing to joypad are dropped.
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

    Phase phase_ = Phase::ground;
};

}  // namespace joypad
