// The operations through which joydemo reaches screen, keyboard, speaker and joystick.
// The program logic calls these and nothing else; tests build them over fake devices.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "joydemo/facilities/devices.h"
#include "joydemo/facilities/idle_pass_detector.h"
#include "joydemo/facilities/text_screen.h"

namespace joydemo {

struct Devices {
    Joystick& joystick;
    Clock& clock;
    Keyboard& keyboard;
    Speaker& speaker;
    Display& display;
    // Ends the process; never returns (tests throw from it).
    std::function<void(int status)> exit_process;
};

struct Settings {
    // How long one axis sample takes, as the game port's timing window did on the PC.
    std::chrono::microseconds sample_duration{1100};
};

// Exit status of the error report for an argument out of range. Every other end of the
// program is status 0.
inline constexpr int argument_error_status = 1;

// Where the program called an operation: the line that an error report names. It works
// like std::source_location, which not every compiler of the suite's presets has yet.
class CallSite {
  public:
    static constexpr CallSite current(std::uint_least32_t line = __builtin_LINE()) {
        return CallSite{line};
    }
    constexpr std::uint_least32_t line() const { return line_; }

  private:
    constexpr explicit CallSite(std::uint_least32_t line) : line_(line) {}

    std::uint_least32_t line_ = 0;
};

// The one character a code gives, as a text: held by value, so that the figure's every
// move makes no string.
class CharText {
  public:
    explicit CharText(std::uint8_t code) : byte_(static_cast<char>(code)) {}
    // NOLINTNEXTLINE(google-explicit-constructor): a text, wherever one is taken
    operator std::string_view() const { return {&byte_, 1}; }

  private:
    char byte_;
};

class Facilities {
  public:
    using Where = CallSite;

    Facilities(Devices devices, Settings settings);

    // Starts the button poll on the 18.2 Hz tick, for the rest of the run.
    void enable_triggers();
    // Axis 0 takes a new sample and gives A x; axes 1 to 3 give the last sample's value.
    std::int16_t read_stick(std::int16_t axis, Where where = Where::current());
    // The button table byte `code` as -1 or 0; an even code clears its latch.
    std::int16_t read_trigger(std::int16_t code, Where where = Where::current());

    void set_screen_mode(std::int16_t mode, std::int16_t colour_switch, std::int16_t active_page,
                         std::int16_t display_page, Where where = Where::current());
    void set_colour(std::int16_t foreground, std::int16_t background, std::int16_t border,
                    Where where = Where::current());
    void set_colour(std::int16_t foreground, Where where = Where::current());
    void set_width(std::int16_t columns, Where where = Where::current());
    void clear_screen();
    void locate(std::int16_t row, std::int16_t column, Where where = Where::current());

    CharText char_text(std::int16_t code, Where where = Where::current());
    void print_text(std::string_view text);
    void print_line_end();

    // Waits for a key and gives its code (0 for a key without one).
    std::uint8_t wait_key();
    // About 800 Hz for about 0.25 s; returns at the ninth tick after the call.
    void beep();
    [[noreturn]] void end_program();

    // For tests and the display.
    const TextScreen& screen() const { return screen_; }
    // The button table: odd codes the states at the last poll, even ones the latches.
    const std::array<std::uint8_t, 8>& button_table() const { return buttons_; }

  private:
    // Runs the button poll for a tick that began since the last one. Only a read of a
    // trigger looks at what the poll leaves, so the poll runs there (and where a wait or
    // an axis window ends), not at every operation: the clock is read once a read, not
    // once an operation.
    void run_pending_tick();
    // The same at `now`, a time just read.
    void run_pending_tick(std::chrono::nanoseconds now);
    // The time a read of the buttons (or of axis 0 right after them) goes by: the one the
    // read before it used, where nothing but button reads came since, else the clock's.
    // Such a run of reads takes microseconds and ends within 16 reads, where a code is
    // read again: that read looks at the clock, and polls a tick that turned meanwhile or
    // waits for the next. So one reading serves the pass's reads: the second button's poll
    // is the first one's, as if both came in the same instant.
    std::chrono::nanoseconds button_read_time();
    // Every operation starts here: marks that something other than a button read
    // happened. An operation that may change what the program shows or does also marks
    // the pass as active; reading the stick and making a character's text do not.
    void reading_operation();
    void other_operation();
    void set_last_poll_tick(std::int64_t tick);
    void apply_poll(const JoystickState& state);
    bool poll_would_change_table(const JoystickState& state) const;
    JoystickState sample_joystick();
    // Samples the joystick at `now`, a time just read, and runs the poll of a tick that
    // began with that same sample.
    JoystickState sample_at(std::chrono::nanoseconds now);
    // The passes after one that repeated the pass before it, left out: sleeps until the
    // joystick changes from `sample`, and keeps the sample that shows the change for the
    // next pass. Apart from read_stick, whose every pass would otherwise carry its frame.
    [[gnu::noinline]] void leave_out_idle_passes(const JoystickState& sample);
    // For a button code read again with nothing in between: until the next tick's poll,
    // or the one after the joystick changes, nothing it reads can change. Apart from
    // read_trigger for the same reason as leave_out_idle_passes.
    [[gnu::noinline]] void wait_for_a_new_poll();
    // Waits until the axis window ends, from `now`, a time just read; leaves in it the
    // time last read.
    void wait_for_window_end(std::chrono::nanoseconds& now);
    // Waits out the axis window that the last read of axis 0 opened, if it is open, and
    // samples the joystick where it ends, for the next pass; gives the time read there,
    // if it did.
    std::optional<std::chrono::nanoseconds> finish_window();
    // While the joystick holds still, nothing the program reads can change, so waiting
    // for its next change loses nothing: returns once it may have changed, at the time
    // it did (or at once when it cannot tell). `next_look(time)` gives the first time
    // at or after `time` at which the loop that never sleeps would look.
    template <typename NextLook>
    std::chrono::nanoseconds sleep_while_joystick_still(NextLook next_look);
    // The display catches up with the screen model before anything that waits or
    // samples, so that one pass of the program's loop costs at most one write.
    void present();
    // Whether it waited at all: false where the deadline had passed already.
    bool wait_until(std::chrono::nanoseconds deadline);
    // The same from `now`, a time just read; leaves in it the time last read, at or after
    // `deadline`.
    bool wait_until(std::chrono::nanoseconds deadline, std::chrono::nanoseconds& now);
    // One wait of the clock from `now`, a time just read, which may end early.
    void sleep_until(std::chrono::nanoseconds deadline, std::chrono::nanoseconds now);
    void wait_for_tone();
    [[noreturn]] void finish(int status);
    void check_range(int value, int lowest, int highest, const Where& where);
    [[noreturn, gnu::cold]] void report_argument_error(const Where& where);

    Devices devices_;
    Settings settings_;
    // When the current axis sample's timing window ends, and whether it is still to be
    // waited out.
    std::chrono::nanoseconds sample_end_{0};
    bool window_open_ = false;
    TextScreen screen_;
    bool screen_mode_set_ = false;

    std::array<std::uint8_t, 4> axes_{};
    // Odd indices: a button's state at the last poll; even ones: its latch.
    std::array<std::uint8_t, 8> buttons_{};
    bool triggers_enabled_ = false;
    std::int64_t last_poll_tick_ = 0;
    // When the tick after `last_poll_tick_` begins: a time before it needs no poll.
    std::chrono::nanoseconds next_tick_start_{0};
    // Button codes read since the last poll with nothing else in between; reading one of
    // them again cannot give anything new before the next tick.
    std::uint8_t codes_read_since_poll_ = 0;
    // The time the last read of the buttons went by, while nothing else came since.
    std::optional<std::chrono::nanoseconds> button_read_time_;

    std::chrono::nanoseconds tone_end_{0};

    // Advances at every wait of the clock and every sample of the stick, the moments
    // new input may have come; and its value when the keyboard was last asked for a
    // break.
    std::uint64_t input_moment_ = 0;
    std::uint64_t break_asked_at_moment_ = ~std::uint64_t{0};

    // The last sample of the joystick, by a button poll or an axis read.
    JoystickState last_sample_{};
    // A sample taken for the next pass's read of axis 0 (at a window's end, or where a
    // sleep found the change), until that read or a wait: the device is read once for a
    // pass, so that each pass sees the records that came for it, one lot at a time.
    std::optional<JoystickState> pass_sample_;
    // Whether the pass that ends at a sample of axis 0 repeats the one before it.
    IdlePassDetector idle_pass_;
};

}  // namespace joydemo
