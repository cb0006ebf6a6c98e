// The plainest way to the bytes FrameEncoder sends: the whole screen composed into a
// frame, and every cell of the frame compared with what the terminal shows. The
// reference the encoder's tests hold it to, since the encoder itself looks only at the
// cells the screen marks as changed; it shares nothing with it but the composing of a
// frame and the glyphs. Built with the tests only.
#pragma once

#include <optional>
#include <string>

#include "joydemo/facilities/text_screen.h"
#include "joydemo/terminal/frame_encoder.h"
#include "joydemo/terminal/terminal_text.h"

namespace joydemo::reference {

// The frame the encoder composes for a terminal of `width` x `height`.
TerminalFrame compose_frame(const TextScreen& screen, int width, int height);

class WholeFrameEncoder {
  public:
    explicit WholeFrameEncoder(TextEncoding encoding) : encoding_(encoding) {}

    // The bytes that turn what the terminal shows into `next`; all of it for the first
    // frame and after a change of size.
    std::string update(const TerminalFrame& next);

  private:
    struct Position {
        int row;
        int column;
    };

    void append_colours(std::string& out, const TerminalCell& cell) const;

    TextEncoding encoding_;
    TerminalFrame shown_;
    bool shown_valid_ = false;
    // Where the next glyph lands, and the colours in force, where known.
    std::optional<Position> cursor_;
    std::optional<TerminalCell> colours_;
};

}  // namespace joydemo::reference
