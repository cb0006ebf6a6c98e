// At a terminal, one line that says how far a replay is, written over in place: at every
// change of what it waits for, and otherwise at most ten times a second, so that a
// recording of many small batches does not cost a write each.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "joypad/replay.h"

namespace joypad {

// The shortest time between two lines that say only that more was sent.
inline constexpr std::chrono::milliseconds replay_progress_interval{100};

class ReplayProgressLine {
  public:
    // Where what is to be written goes, in order.
    using Sink = std::function<void(const std::string&)>;

    // `now` the time of this step, `columns` the terminal's width if known.
    void update(const ReplayProgress& where, std::chrono::steady_clock::time_point now,
                std::optional<int> columns, const Sink& show);
    // Ends the line, so that what follows starts on one of its own.
    void finish(const Sink& show) const;

  private:
    std::optional<std::chrono::steady_clock::time_point> shown_at_;
    int pass_ = 0;
    bool waiting_ = false;
};

}  // namespace joypad
