// The status line under the help as the terminal shows it, so that only what changed is
// written again: the state's line, and the hint on holding keys when the scheme changed.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "joypad/pad_controls.h"
#include "joypad/pad_state.h"

namespace joypad {

class ShownStatus {
  public:
    // Where what is to be written goes, in order.
    using Sink = std::function<void(const std::string&)>;

    // `scheme` is the one the help was written for.
    explicit ShownStatus(KeyScheme scheme) : scheme_(scheme) {}

    // Brings the terminal up to date with `sent` and the keys that wait to be played:
    // `repaint` when the terminal may have lost what it showed (back from a stop, or
    // resized), `columns` its width if known.
    void update(const PadState& sent, bool reading, std::size_t keys_waiting, KeyScheme scheme,
                bool repaint, std::optional<int> columns, const Sink& show);

  private:
    KeyScheme scheme_;
    // Whether the help is still where it was written, just above the status line: after
    // a stop the shell has written below it.
    bool help_in_place_ = true;
    std::string line_;
};

}  // namespace joypad
