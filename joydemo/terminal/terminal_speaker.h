// The beep: on the Linux console the real tone (the console's tone ioctl, which stops by
// itself), on any other terminal its bell.
#pragma once

#include "joydemo/facilities/devices.h"
#include "joydemo/terminal/terminal_session.h"

namespace joydemo {

class TerminalSpeaker final : public Speaker {
  public:
    explicit TerminalSpeaker(TerminalSession& session) : session_(session) {}

    void sound(int frequency_hz, std::chrono::milliseconds duration) override;

  private:
    TerminalSession& session_;
};

}  // namespace joydemo
