// joydemo's terminal: the suite's raw session (common/terminal/raw_session.h), whose
// signal notes also wake joydemo's clock. joydemo writes its own CR LF, and every signal
// that ends the process ends it at once: joydemo has nothing to clean up but the
// terminal.
#pragma once

#include "common/terminal/raw_session.h"
#include "joydemo/facilities/wake_source.h"

namespace joydemo {

class TerminalSession final : public terminal::RawSession, public WakeSource {
  public:
    // Ends joydemo with its message and status 1 when the terminal cannot be set up.
    TerminalSession(int input_fd, int output_fd);

    int wake_fd() const override { return RawSession::wake_fd(); }
    void on_wake() override { drain_wake(); }
};

}  // namespace joydemo
