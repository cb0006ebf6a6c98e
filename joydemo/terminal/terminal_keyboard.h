// The keyboard, read from standard input without waiting: a terminal in raw mode, or
// the bytes of a file or pipe. Keys wait in a queue until the program takes them, as
// in the PC's keyboard buffer.
//
// Ctrl+C sets the break request, which the program acts on at its next output or key
// wait, as the PC did. A figure standing still reaches neither, so a second Ctrl+C while
// the first still waits calls `second_break`, which ends the program at once.
//
// A terminal's input ends only when the terminal hangs up. With SIGHUP ignored (nohup)
// nothing else tells the program, and a figure standing still writes nothing that could
// fail: `hung_up` is called then, so that the display can find out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "joydemo/facilities/devices.h"
#include "joydemo/facilities/wake_source.h"
#include "joydemo/terminal/pc_key_decoder.h"

namespace joydemo {

class TerminalKeyboard final : public Keyboard, public WakeSource, public QuietWatchListener {
  public:
    // Keys beyond this many, typed and not taken, are dropped.
    static constexpr std::size_t queue_limit = 4096;
    // Bytes taken from the input at one look, so that an input that never runs dry
    // (/dev/zero, a flood) still leaves the program its turn.
    static constexpr std::size_t read_limit = 4096;

    TerminalKeyboard(int input_fd, Clock& clock, TextEncoding encoding,
                     std::function<void()> second_break = {}, std::function<void()> hung_up = {});

    std::optional<std::uint8_t> take_key() override;
    bool take_break_request() override;
    void discard_keys() override;
    bool input_ended() override;

    // Not watched while the queue is full: an input that never runs dry would wake every
    // sleep at once. The program's next look at the keys reads on.
    int wake_fd() const override { return ended_ || keys_.size() >= queue_limit ? -1 : input_fd_; }
    void on_wake() override { read_available(); }
    // A look right after a wait that watched the input and found it quiet would find
    // nothing either; it is left out, and the look after it reads on.
    void watched(bool quiet) override { watched_and_quiet_ = quiet; }

  private:
    void read_available();
    void take(const DecodedKeys& decoded);

    int input_fd_;
    Clock& clock_;
    PcKeyDecoder decoder_;
    DecodedKeys decoded_;
    std::function<void()> second_break_;
    std::function<void()> hung_up_;
    bool input_is_terminal_;
    std::deque<std::uint8_t> keys_;
    bool break_request_ = false;
    bool ended_ = false;
    bool watched_and_quiet_ = false;
};

}  // namespace joydemo
