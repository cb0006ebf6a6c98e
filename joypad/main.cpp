// joypad: a virtual joystick for joydemo, driven from the keyboard. It creates a FIFO
// that joydemo opens as its joystick device (JOYDEMO_DEVICE) and sends the stick and
// fire buttons as struct js_event records as keys are pressed, or plays a recording.
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "common/ending_signals.h"
#include "common/joypad_fifo_path.h"
#include "common/locale_codeset.h"
#include "common/shown_name.h"
#include "common/standard_descriptors.h"
#include "common/terminal/ending_write.h"
#include "common/terminal/input_tokenizer.h"
#include "common/terminal/raw_session.h"
#include "common/terminal_size.h"
#include "common/write_all.h"
#include "joypad/joydemo_command.h"
#include "joypad/key_intake.h"
#include "joypad/options.h"
#include "joypad/pad_controls.h"
#include "joypad/poll_set.h"
#include "joypad/recording.h"
#include "joypad/replay.h"
#include "joypad/replay_progress.h"
#include "joypad/replay_signals.h"
#include "joypad/shown_status.h"
#include "joypad/status_view.h"
#include "joypad/stick_fifo.h"

namespace {

// The terminal's characters by the suite's one locale rule, for the keys it sends and
// the names joypad shows (joypad's own words are ASCII).
bool terminal_speaks_utf8() {
    static const bool utf8 =
        suite::terminal_charset_from_environment() == suite::TerminalCharset::utf8;
    return utf8;
}

// A name from outside (a path, a file name) in joypad's messages, harmless to the terminal.
std::string shown(std::string_view name) {
    return suite::shown_name(
        name, terminal_speaks_utf8() ? suite::NameCharset::utf8 : suite::NameCharset::latin1);
}

using std::chrono::milliseconds;

// Without a reader a write to a FIFO raises SIGPIPE, where joypad wants EPIPE: it holds
// no read end of its own, and a replay finds out so that its reader left (the terminal
// session leaves an ignored signal ignored).
void ignore_broken_pipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

// The terminal as joypad needs it: every key at once, nothing echoed, Ctrl+C a byte
// (it quits), Ctrl+Z a stop after which the terminal is raw again. joypad writes plain
// line feeds, and ending signals are noted so that the FIFO is cleaned up first. Where the
// terminal can report key releases, keys act while they are held.
constexpr terminal::SessionOptions session_options{.program_name = "joypad",
                                                   .language = suite::Language::english,
                                                   .keep_output_processing = true,
                                                   .note_ending_signals = true,
                                                   .report_key_events = true};

// Where joypad's screen and messages go, and how its run ends.
//
// No write of the screen outlasts a signal that asks for an end however long the
// terminal takes nothing (its output stopped): in the key loop it goes through the
// session; in a replay through the terminal opened once more without blocking, its writes
// giving way to the replay's signals, and in the key loop to a quit key too. Once anything
// shown could not be written, the end says so and gives status 1, rather than pass a lost
// screen (a closed pipe, a full disk) for success. Once an end was asked for on any way out
// (a failure's too), the messages share the writes' ending budget.
class Screen {
  public:
    void show(const std::string& text) {
        bool written = false;
        if (session_ != nullptr) {
            written = session_->write(text);
        } else if (replay_output_) {
            const terminal::EndRequest end{.noted = &joypad::replay_stop_signal,
                                           .signals = joypad::replay_stop_signals()};
            written = terminal::write_all_until_ended(replay_output_.get(), text, end);
        } else if (end_under_way()) {
            written = terminal::write_all_within(STDOUT_FILENO, text,
                                                 terminal::ending_write_budget_left_ms());
        } else {
            written = terminal::write_all(STDOUT_FILENO, text);
        }
        // joypad goes on: the stick matters more than its screen, and a terminal that
        // refuses it has gone, which the key read finds (the end of its input). What the
        // ending budget left unwritten (an output stopped when the user quit) is no lost
        // screen: the end was asked for, and came.
        if (!written && !end_under_way()) {
            lost_ = true;
        }
    }

    // A message on standard error, the terminal as a rule: after a request to end within
    // what is left of the ending budget, like the screen's last writes. Ignored on purpose
    // when it cannot be written: there is nowhere left to report to.
    void report(const std::string& text) const {
        if (end_under_way()) {
            [[maybe_unused]] const bool lost = !terminal::write_all_within(
                STDERR_FILENO, text, terminal::ending_write_budget_left_ms());
        } else {
            [[maybe_unused]] const bool lost = !terminal::write_all(STDERR_FILENO, text);
        }
    }

    // An end asked for by a signal, which then says why the screen was given up.
    bool end_asked_by_signal() const {
        return signal_noted_ || ending_signal_ != 0 || joypad::replay_stop_signal != 0 ||
               (session_ != nullptr && session_->noted_signal() != 0);
    }
    // An end asked for by a signal or by a quit key.
    bool end_under_way() const {
        return end_requested_ || end_asked_by_signal() ||
               (session_ != nullptr && session_->end_requested());
    }

    // The key loop's screen goes through its session while the session lasts; whether an
    // end was asked for there is kept for the messages after it.
    void attach(terminal::RawSession& session) { session_ = &session; }
    void detach() {
        if (session_ != nullptr) {
            signal_noted_ = signal_noted_ || session_->noted_signal() != 0;
            end_requested_ = end_requested_ || session_->end_requested();
        }
        session_ = nullptr;
    }
    // Before a replay shows anything: the terminal's output may be stopped from the start.
    void open_for_the_replay() {
        replay_output_ = terminal::reopen_without_blocking(STDOUT_FILENO);
    }

    // The signal that asked joypad to end, once the terminal and the FIFO are put back.
    void end_by(int signal_number) { ending_signal_ = signal_number; }
    int ending_signal() const { return ending_signal_; }
    bool lost() const { return lost_; }

  private:
    terminal::RawSession* session_ = nullptr;
    suite::UniqueFd replay_output_;
    bool lost_ = false;
    bool signal_noted_ = false;
    bool end_requested_ = false;
    int ending_signal_ = 0;
};

class ScreenThroughSession {
  public:
    ScreenThroughSession(Screen& screen, terminal::RawSession& session) : screen_(screen) {
        screen_.attach(session);
    }
    ~ScreenThroughSession() { screen_.detach(); }
    ScreenThroughSession(const ScreenThroughSession&) = delete;
    ScreenThroughSession& operator=(const ScreenThroughSession&) = delete;

  private:
    Screen& screen_;
};

// From before joypad makes its first file until the session's handlers are in place, the
// ending signals are held off: one that came in between would end joypad by its default
// action and leave the FIFO (or a staging FIFO of its making, or the recording) behind.
// Let go, they reach the handlers; should the start fail first, they are let go only once
// all that was made is gone again, and then end joypad as they would have.
class EndingSignalsHeld {
  public:
    EndingSignalsHeld() {
        const sigset_t ending = suite::ending_request_signal_set();
        ::sigprocmask(SIG_BLOCK, &ending, &previous_);
    }
    ~EndingSignalsHeld() { release(); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
    void release() {
        if (held_) {
            held_ = false;
            ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
        }
    }

  private:
    sigset_t previous_{};
    bool held_ = true;
};

// Ends the status line on every way out of the key loop, a failure's included, so that
// what follows (the shell's prompt, the failure's message) starts on a line of its own.
class StatusLineEnd {
  public:
    explicit StatusLineEnd(Screen& screen) : screen_(screen) {}
    ~StatusLineEnd() { screen_.show("\r\n"); }
    StatusLineEnd(const StatusLineEnd&) = delete;
    StatusLineEnd& operator=(const StatusLineEnd&) = delete;

  private:
    Screen& screen_;
};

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

std::optional<int> terminal_columns() {
    const std::optional<terminal::TerminalSize> size = terminal::query_terminal_size(STDOUT_FILENO);
    return size ? std::optional<int>(size->columns) : std::nullopt;
}

// What one read of the terminal, its keys given to the controls, leaves the key loop with.
// A quit is the user's, who may have stopped the terminal's output and has no second quit
// key to press; a terminal gone fails every write at once, and the screen lost with it is
// reported.
enum class KeysRead { go_on, quit, terminal_gone };

KeysRead take_keys(terminal::InputTokenizer& tokenizer, joypad::PacedControls& controls,
                   milliseconds now) {
    std::array<char, 256> bytes{};
    const ssize_t count = ::read(STDIN_FILENO, bytes.data(), bytes.size());
    if (count <= 0) {
        return joypad::read_goes_on(count, errno) ? KeysRead::go_on : KeysRead::terminal_gone;
    }
    const bool go_on = joypad::take_key_bytes({bytes.data(), static_cast<std::size_t>(count)},
                                              tokenizer, controls, now, [](int signal_number) {
                                                  // The whole job, as the terminal would have
                                                  // signalled it.
                                                  ::kill(0, signal_number);
                                              });
    return go_on ? KeysRead::go_on : KeysRead::quit;
}

std::span<const unsigned char> bytes_of(const joypad::Snapshot& snapshot) {
    return {snapshot.front().data(), sizeof(joypad::Snapshot)};
}

// The key loop's ready descriptors, taken by the session, the FIFO and the controls.
class KeyLoopTakers final : public joypad::PollTakers {
  public:
    KeyLoopTakers(terminal::RawSession& session, joypad::StickFifo& fifo,
                  terminal::InputTokenizer& tokenizer, joypad::PacedControls& controls,
                  const ElapsedClock& clock, bool& user_quit)
        : session_(session),
          fifo_(fifo),
          tokenizer_(tokenizer),
          controls_(controls),
          clock_(clock),
          user_quit_(user_quit) {}
    int noted_signal() const override { return session_.noted_signal(); }
    void drain_wake() override { session_.drain_wake(); }
    milliseconds now() const override { return clock_.now(); }
    void drain_reader_watch() override { fifo_.drain_watch(); }
    bool take_keys(milliseconds now) override {
        const KeysRead read = ::take_keys(tokenizer_, controls_, now);
        user_quit_ = user_quit_ || read == KeysRead::quit;
        return read == KeysRead::go_on;
    }

  private:
    terminal::RawSession& session_;
    joypad::StickFifo& fifo_;
    terminal::InputTokenizer& tokenizer_;
    joypad::PacedControls& controls_;
    const ElapsedClock& clock_;
    bool& user_quit_;
};

int run_keys(const joypad::RunOptions& options, const std::string& fifo_path,
             const std::string& joydemo, Screen& screen) {
    EndingSignalsHeld held;
    joypad::StickFifo fifo(fifo_path);
    std::optional<joypad::RecordingWriter> recording;
    if (options.record_file) {
        recording.emplace(*options.record_file);
    }
    // Made before the session, whose waits for the output take the keys into them up to
    // its last restore.
    const ElapsedClock clock;
    joypad::PacedControls controls(joypad::LatchTimes{});
    joypad::ShownStatus status(controls.scheme());
    terminal::InputTokenizer tokenizer(terminal_speaks_utf8()
                                           ? terminal::InputEncoding::utf8
                                           : terminal::InputEncoding::single_byte);
    // Whether the user quit, and whether the keys ended the loop while a write waited.
    bool user_quit = false;
    bool keys_ended_the_loop = false;
    terminal::RawSession session(STDIN_FILENO, STDOUT_FILENO, session_options);
    // An abort or a fault ends joypad inside the session's handler, past every destructor.
    session.set_last_words(&joypad::StickFifo::last_words);
    // A screen that waits for a terminal whose output is stopped (tcflow, a
    // flow-controlled line) still takes the keys, so that a quit key ends joypad there as
    // anywhere.
    session.watch_input_while_output_waits([&] {
        const KeysRead read = ::take_keys(tokenizer, controls, clock.now());
        if (read == KeysRead::go_on) {
            return terminal::AfterInput::keep_watching;
        }
        keys_ended_the_loop = true;
        if (read == KeysRead::quit) {
            user_quit = true;
            return terminal::AfterInput::end_now;
        }
        return terminal::AfterInput::stop_watching;
    });
    const ScreenThroughSession through_session(screen, session);
    held.release();
    screen.show(joypad::help_text(shown(fifo.path()), joydemo));
    const StatusLineEnd status_line_end(screen);
    const auto show = [&screen](const std::string& text) { screen.show(text); };
    KeyLoopTakers takers(session, fifo, tokenizer, controls, clock, user_quit);

    const auto send = [&](const joypad::PadState& state, milliseconds at, bool initial) {
        const joypad::Snapshot snapshot = fifo.publish(state, event_time_ms(at), initial);
        if (recording) {
            recording->write(bytes_of(snapshot));
        }
    };
    joypad::PadState sent = controls.state(clock.now());
    send(sent, clock.now(), true);

    for (;;) {
        const milliseconds now = clock.now();
        const bool reading = fifo.reader_present();
        // One play at a time, each over before the next (paced_controls.h).
        const joypad::Play play = controls.next_play(now, reading, fifo.unread());
        if (play.pushed) {
            const std::vector<unsigned char> records =
                fifo.publish_step(play.rest, *play.pushed, event_time_ms(now));
            if (recording) {
                recording->write(records);
            }
        } else if (play.state) {
            send(*play.state, now, false);
            sent = *play.state;
        }
        // A reader that took everything and left took the state with it; the next one
        // must find it waiting. (Not recorded: it is no new state.)
        fifo.refill(sent, event_time_ms(now));
        status.update(sent, reading, controls.keys_waiting(), controls.scheme(),
                      session.take_repaint_request(), terminal_columns(), show);
        if (keys_ended_the_loop) {
            break;
        }

        joypad::PollSet set = joypad::poll_set({.keys = STDIN_FILENO,
                                                .reader_watch = fifo.watch_fd(),
                                                .wake = session.wake_fd(),
                                                .fifo_write = fifo.write_fd()},
                                               reading, controls.next_look(now), now);
        const int ready = ::poll(set.watched.data(), set.watched.size(), set.timeout_ms);
        const joypad::Dispatched dispatched = joypad::dispatch(ready, set, takers);
        if (dispatched.ending_signal != 0) {
            screen.end_by(dispatched.ending_signal);
        }
        if (!dispatched.after) {
            break;
        }
    }
    // A quit must not wait for a terminal that takes nothing: the user who quit at a
    // stopped output has no second quit key to press. (A signal's end gives way already;
    // a terminal gone fails the writes at once, and the screen lost is reported.) The
    // reader is left with the stick at rest and the buttons up, and the status line says so.
    if (user_quit) {
        session.request_end();
    }
    send(joypad::PadState{}, clock.now(), false);
    status.update(joypad::PadState{}, fifo.reader_present(), 0, controls.scheme(), false,
                  terminal_columns(), show);
    return 0;
}

int run_replay(const joypad::RunOptions& options, const std::string& replay_file,
               const std::string& fifo_path, const std::string& joydemo, Screen& screen) {
    // Read and checked first: a broken recording sends nothing and makes no FIFO.
    const joypad::Recording recording = joypad::load_recording(replay_file);
    joypad::note_ending_signals_for_the_replay();
    screen.open_for_the_replay();
    const auto show = [&screen](const std::string& text) { screen.show(text); };
    joypad::StickFifo fifo(fifo_path);
    fifo.publish(joypad::PadState{}, 0, true);
    const std::string shown_fifo = shown(fifo.path());
    show("joypad: replaying " + shown(replay_file) + " on " + shown_fifo +
         "\nRun in another terminal:\n  JOYDEMO_DEVICE=" + joypad::shell_word(shown_fifo) + " " +
         joypad::shell_word(joydemo) + "\n");
    joypad::ReplayProgressLine progress_line;
    if (::isatty(STDOUT_FILENO) == 1) {
        joypad::replay(fifo, recording, options.loop, joypad::replay_stop_signal,
                       [&progress_line, &show](const joypad::ReplayProgress& where) {
                           progress_line.update(where, std::chrono::steady_clock::now(),
                                                terminal_columns(), show);
                       });
        progress_line.finish(show);
    } else {
        joypad::replay(fifo, recording, options.loop, joypad::replay_stop_signal);
    }
    screen.end_by(joypad::replay_stop_signal);
    return 0;
}

// For --help and --version: the text, and status 1 if it could not be written.
int answer(const std::string& text) {
    return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}

int run_command_line(const char* invoked_as, std::span<const char* const> arguments,
                     Screen& screen) {
    // Nothing is opened here, so the command line is answered before anything happens.
    const auto parsed = joypad::parse_command_line(arguments);
    if (const auto* request = std::get_if<joypad::InfoRequest>(&parsed)) {
        return answer(*request == joypad::InfoRequest::help ? joypad::usage_text()
                                                            : joypad::version_text());
    }
    if (const auto* error = std::get_if<joypad::UsageError>(&parsed)) {
        // The message may quote an argument, which is shown as any name is.
        // One line, and where the rest is, named as the user ran joypad.
        screen.report("joypad: " + shown(error->message) + "\nTry '" +
                      shown(invoked_as != nullptr ? invoked_as : "joypad") +
                      " --help' for more.\n");
        return 2;
    }
    const auto& options = std::get<joypad::RunOptions>(parsed);
    // A closed one would be taken by the FIFO, where joypad's status text would read as
    // joystick records.
    if (!suite::occupy_closed_standard_descriptors(O_RDWR)) {
        return 1;
    }
    const std::string fifo_path =
        options.fifo_path.empty()
            ? suite::default_joypad_fifo_path(std::getenv("XDG_RUNTIME_DIR"), ::getuid())
            : options.fifo_path;
    if (!options.replay_file && ::isatty(STDIN_FILENO) == 0) {
        screen.report("joypad: standard input is not a terminal; run it in one\n");
        return 1;
    }
    ignore_broken_pipes();
    const std::string joydemo = joypad::joydemo_command(
        invoked_as != nullptr ? invoked_as : "",
        terminal_speaks_utf8() ? suite::NameCharset::utf8 : suite::NameCharset::latin1,
        [](const std::string& path) { return ::access(path.c_str(), X_OK) == 0; });
    return options.replay_file
               ? run_replay(options, *options.replay_file, fifo_path, joydemo, screen)
               : run_keys(options, fifo_path, joydemo, screen);
}

}  // namespace

int main(int argc, char** argv) {
    Screen screen;
    int status = 0;
    try {
        status = run_command_line(argc > 0 ? argv[0] : nullptr,
                                  std::span<const char* const>(
                                      argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)),
                                  screen);
    } catch (const std::exception& error) {
        // Every message is joypad's own ASCII words around a path or a file name; shown
        // this way, no name in it can act on the terminal.
        screen.report("joypad: " + shown(error.what()) + "\n");
        status = 1;
    }
    // An end by a signal says why the screen was given up.
    if (screen.lost() && status == 0 && !screen.end_asked_by_signal()) {
        screen.report("joypad: what it showed could not be written\n");
        status = 1;
    }
    if (screen.ending_signal() != 0) {
        // The terminal and the FIFO are put back; now end as the signal asked.
        terminal::end_by_signal(screen.ending_signal());
    }
    return status;
}
