// joypad: a virtual joystick for joydemo, driven from the keyboard. It creates a FIFO
// that joydemo opens as its joystick device (JOYDEMO_DEVICE) and sends the stick and
// fire buttons as struct js_event records while keys are held.
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "common/terminal/input_tokenizer.h"
#include "common/terminal/raw_session.h"
#include "common/terminal/write_all.h"
#include "joypad/hold_tracker.h"
#include "joypad/key_bindings.h"
#include "joypad/status_view.h"
#include "joypad/stick_fifo.h"

namespace {

using joypad::Key;
using std::chrono::milliseconds;

// How often joypad looks whether a reader took the last snapshot when inotify cannot
// tell it (see refresh_unwatched).
constexpr milliseconds refresh_interval{250};

// The signal that asked joypad to end, once the terminal and the FIFO are put back.
int ending_signal = 0;

// Without a reader a write to a FIFO raises SIGPIPE; joypad keeps its own read end open
// so that cannot happen, and ignoring it keeps that a certainty (the terminal session
// leaves an ignored signal ignored).
void ignore_broken_pipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

// The terminal as joypad needs it: every key at once, nothing echoed, Ctrl+C a byte
// (it quits), Ctrl+Z a stop after which the terminal is raw again. joypad writes plain
// line feeds, and ending signals are noted so that the FIFO is cleaned up first.
constexpr terminal::SessionOptions session_options{
    .program_name = "joypad", .keep_output_processing = true, .note_ending_signals = true};

std::string default_fifo_path() {
    const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
    if (runtime_dir != nullptr && runtime_dir[0] != '\0') {
        return std::string(runtime_dir) + "/joypad";
    }
    return "/tmp/joypad-" + std::to_string(::getuid());
}

void show(const std::string& text) {
    terminal::write_all(STDOUT_FILENO, text);
}

class ElapsedClock {
  public:
    milliseconds now() const {
        return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start_);
    }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

std::uint32_t event_time_ms(milliseconds elapsed) {
    // The kernel's time stamp is a free-running 32-bit millisecond counter.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(elapsed.count()));
}

// A line that wrapped could no longer overwrite itself with a carriage return.
std::string fit_to_terminal(std::string line) {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 &&
        line.size() >= size.ws_col) {
        line.resize(static_cast<std::size_t>(size.ws_col) - 1);
    }
    return line;
}

// Feeds what the terminal sent to the tracker. False when joypad is to end: q, Ctrl+C,
// Ctrl+D, or the terminal gone.
bool take_keys(terminal::InputTokenizer& tokenizer, joypad::HoldTracker& tracker,
               milliseconds now) {
    std::array<char, 256> bytes{};
    const ssize_t count = ::read(STDIN_FILENO, bytes.data(), bytes.size());
    if (count < 0) {
        return errno == EINTR || errno == EAGAIN;
    }
    if (count == 0) {
        return false;
    }
    std::vector<terminal::Token> tokens;
    tokenizer.feed({bytes.data(), static_cast<std::size_t>(count)}, now, tokens);
    tokenizer.expire(now, tokens);
    bool go_on = true;
    for (const terminal::Token& token : tokens) {
        if (const auto key = joypad::key_for(token)) {
            go_on = go_on && *key != Key::quit;
            tracker.press(*key, now);
        }
    }
    return go_on;
}

// Without inotify joypad cannot see a reader leave. It looks now and then whether the last
// snapshot was taken instead, and if so sends the state again for whoever opens next.
joypad::ReaderStatus refresh_unwatched(joypad::StickFifo& fifo, const joypad::PadState& state,
                                       std::uint32_t time_ms) {
    if (fifo.unread()) {
        return joypad::ReaderStatus::waiting;
    }
    fifo.publish(state, time_ms, true);
    return joypad::ReaderStatus::reading;
}

int run(const std::string& fifo_path) {
    joypad::StickFifo fifo(fifo_path);
    terminal::RawSession session(STDIN_FILENO, STDOUT_FILENO, session_options);
    show(joypad::help_text(fifo.path()));

    const ElapsedClock clock;
    joypad::HoldTracker tracker(joypad::HoldTimes{});
    terminal::InputTokenizer tokenizer(terminal::InputEncoding::utf8);

    joypad::PadState sent = tracker.state(clock.now());
    fifo.publish(sent, event_time_ms(clock.now()), true);
    auto reader = joypad::ReaderStatus::waiting;
    milliseconds next_refresh = clock.now() + refresh_interval;
    std::string shown;

    for (;;) {
        if (const auto readers = fifo.readers()) {
            reader = *readers > 0 ? joypad::ReaderStatus::reading : joypad::ReaderStatus::waiting;
        }
        std::string line = "\r";
        line += fit_to_terminal(joypad::status_line(sent, reader));
        line += "\x1b[K";
        if (session.take_repaint_request()) {
            shown.clear();  // back from a stop, or resized: the line may be gone
        }
        if (line != shown) {
            show(line);
            shown = line;
        }

        milliseconds now = clock.now();
        milliseconds wake = fifo.readers() ? now + refresh_interval : next_refresh;
        if (const auto release = tracker.next_release(now)) {
            wake = std::min(wake, *release);
        }
        const auto timeout_ms = static_cast<int>(std::max(wake - now, milliseconds{0}).count());
        std::array<pollfd, 3> watched{
            pollfd{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0},
            pollfd{.fd = fifo.watch_fd(), .events = POLLIN, .revents = 0},
            pollfd{.fd = session.wake_fd(), .events = POLLIN, .revents = 0}};
        const int ready = ::poll(watched.data(), watched.size(), timeout_ms);
        if (session.noted_signal() != 0) {
            ending_signal = session.noted_signal();
            break;
        }
        if (ready > 0 && watched[2].revents != 0) {
            session.drain_wake();
        }
        now = clock.now();
        if (ready > 0 && watched[1].revents != 0) {
            fifo.watch_readers(sent, event_time_ms(now));
        }
        if (ready > 0 && watched[0].revents != 0 && !take_keys(tokenizer, tracker, now)) {
            break;
        }

        const joypad::PadState state = tracker.state(now);
        if (state != sent) {
            fifo.publish(state, event_time_ms(now), false);
            sent = state;
        } else if (!fifo.readers() && now >= next_refresh) {
            reader = refresh_unwatched(fifo, state, event_time_ms(now));
            next_refresh = now + refresh_interval;
        }
    }
    show("\r\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: joypad [FIFO path]\n");
        return 2;
    }
    const std::string fifo_path = argc == 2 ? argv[1] : default_fifo_path();
    if (::isatty(STDIN_FILENO) == 0) {
        std::fprintf(stderr, "joypad: standard input is not a terminal; run it in one\n");
        return 1;
    }
    ignore_broken_pipes();
    int status = 0;
    try {
        status = run(fifo_path);
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "joypad: %s\n", error.what());
        status = 1;
    }
    if (ending_signal != 0) {
        // The terminal and the FIFO are put back; now end as the signal asked.
        terminal::end_by_signal(ending_signal);
    }
    return status;
}
