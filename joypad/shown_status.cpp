#include "joypad/shown_status.h"

#include "joypad/status_view.h"

namespace joypad {

void ShownStatus::update(const PadState& sent, bool reading, std::size_t keys_waiting,
                         KeyScheme scheme, bool repaint, std::optional<int> columns,
                         const Sink& show) {
    // Written from its start, the rest of the screen cleared, and the cursor left at its
    // start again: a terminal made narrower rewraps the line from there, so the next one
    // overwrites all of it and leaves no copy.
    std::string line = "\r";
    line += fitted_status_line(sent, reading ? ReaderStatus::reading : ReaderStatus::waiting,
                               columns, keys_waiting);
    line += "\x1b[J\r";
    if (repaint) {
        line_.clear();
        help_in_place_ = false;
    }
    if (scheme != scheme_) {
        scheme_ = scheme;
        // A help that wrapped has more rows than its lines: the hint is not two rows up.
        show(rewrite_hint(held_hint, help_in_place_ && !help_wraps(columns)));
        line_.clear();
    }
    if (line != line_) {
        show(line);
        line_ = line;
    }
}

}  // namespace joypad
