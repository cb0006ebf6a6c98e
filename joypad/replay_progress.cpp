/*
 * Turns the steps of a replay into one terminal line written over in place. A step is first
 * weighed against the pass, wait and time kept from the last line shown; only one that passes is
 * made into text and handed to the sink in one write. The kept time also tells finish whether
 * there is a line to end.
 */
#include "joypad/replay_progress.h"

#include <cstddef>

namespace joypad {

void ReplayProgressLine::update(const ReplayProgress& where,
                                std::chrono::steady_clock::time_point now,
                                std::optional<int> columns, const Sink& show) {
    const bool news = where.waiting_for_reader != waiting_ || where.pass != pass_ ||
                      where.bytes_sent == where.bytes_total ||
                      where.end != ReplayProgress::End::none;
    if (!news && shown_at_ && now - *shown_at_ < replay_progress_interval) {
        return;
    }
    // Kept only for a step that is shown, so one held back does not put off the next.
    waiting_ = where.waiting_for_reader;
    pass_ = where.pass;
    shown_at_ = now;
    constexpr std::size_t record_bytes = 8;
    std::string line = "pass " + std::to_string(where.pass) + ": ";
    if (where.waiting_for_reader) {
        line += "waiting for a reader";
    } else if (where.end == ReplayProgress::End::all_sent) {
        line += "all " + std::to_string(where.bytes_total / record_bytes) + " records sent";
    } else {
        line += std::to_string(where.bytes_sent / record_bytes) + " of " +
                std::to_string(where.bytes_total / record_bytes) + " records sent";
        if (where.end == ReplayProgress::End::reader_left) {
            line += "; the reader left";
        }
    }
    // Cut short rather than wrapped: a wrapped line would not overwrite itself.
    if (columns && *columns > 1 && line.size() >= static_cast<std::size_t>(*columns)) {
        // At 10 columns 9 characters stay, which leaves the last column free.
        line.resize(static_cast<std::size_t>(*columns) - 1);
    }
    // Carriage return, the line, and the rest of the old one erased.
    show("\r" + line + "\x1b[K");
}

void ReplayProgressLine::finish(const Sink& show) const {
    if (shown_at_) {
        show("\n");
    }
}

}  // namespace joypad
