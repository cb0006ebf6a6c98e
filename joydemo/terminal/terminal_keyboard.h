// The keyboard, read from standard input without waiting: a terminal in raw mode, or
// the bytes of a file or pipe. Keys wait in a queue until the program takes them, as
// in the PC's keyboard buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "joydemo/facilities/devices.h"
#include "joydemo/linux/wake_source.h"
#include "joydemo/terminal/key_decoder.h"

namespace joydemo {

class TerminalKeyboard final : public Keyboard, public WakeSource {
  public:
    // Keys beyond this many, typed and not taken, are dropped.
    static constexpr std::size_t queue_limit = 4096;

    TerminalKeyboard(int input_fd, Clock& clock, TextEncoding encoding);

    std::optional<std::uint8_t> take_key() override;
    bool take_break_request() override;
    void discard_keys() override;
    bool input_ended() override;

    int wake_fd() const override { return ended_ ? -1 : input_fd_; }
    void on_wake() override { read_available(); }

  private:
    void read_available();
    void take(DecodedKeys& decoded);

    int input_fd_;
    Clock& clock_;
    KeyDecoder decoder_;
    std::deque<std::uint8_t> keys_;
    bool break_request_ = false;
    bool ended_ = false;
};

}  // namespace joydemo
