#include "joypad/key_intake.h"

#include <cerrno>
#include <csignal>
#include <vector>

namespace joypad {

bool read_goes_on(long count, int error) {
    if (count < 0) {
        return error == EINTR || error == EAGAIN;
    }
    // The end of the terminal's input: it has gone.
    return count != 0;
}

bool take_key_bytes(std::string_view bytes, terminal::InputTokenizer& tokenizer,
                    PacedControls& controls, std::chrono::milliseconds now,
                    const std::function<void(int)>& signal_job) {
    std::vector<terminal::Token> tokens;
    tokenizer.feed(bytes, now, tokens);
    tokenizer.expire(now, tokens);
    bool go_on = true;
    for (const terminal::Token& token : tokens) {
        switch (controls.take(token, now)) {
            case Command::quit:
                go_on = false;
                break;
            case Command::suspend:
                // Ctrl+Z reported as a key: stop as the terminal would have stopped the
                // job, through the session, which gives the terminal back first.
                signal_job(SIGTSTP);
                break;
            case Command::quit_by_signal:
                // Likewise Ctrl+\\: the session notes the signal, and joypad ends by it.
                signal_job(SIGQUIT);
                break;
            case Command::none:
                break;
        }
    }
    return go_on;
}

}  // namespace joypad
