#include "joydemo/facilities/facilities.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <utility>

#include "joydemo/facilities/system_tick.h"

namespace joydemo {
namespace {

constexpr int beep_frequency_hz = 800;
constexpr std::chrono::milliseconds beep_duration{250};
constexpr std::int64_t beep_ticks = 9;

// Where each button of the device lands in the button table, as the index of its state
// byte; its latch is the index below. Device order: A 1, A 2, B 1, B 2.
constexpr std::array<std::size_t, 4> button_state_index = {1, 5, 3, 7};

// A sleep while everything holds still ends at the latest after this long, so that a
// clock that never wakes early still sees the devices now and then.
constexpr std::chrono::seconds longest_still_sleep{60};

std::string decimal(std::uint_least32_t value) {
    std::array<char, 16> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    return std::string(digits.data(), result.ptr);
}

// The first of `first`, `first + period`, `first + 2 * period` ... at or after `time`.
std::chrono::nanoseconds next_on_timeline(std::chrono::nanoseconds first,
                                          std::chrono::nanoseconds period,
                                          std::chrono::nanoseconds time) {
    if (time <= first || period <= std::chrono::nanoseconds::zero()) {
        return std::max(first, time);
    }
    const auto steps = (time - first + period - std::chrono::nanoseconds{1}) / period;
    return first + steps * period;
}

// The first tick boundary at or after `time`.
std::chrono::nanoseconds next_tick_boundary(std::chrono::nanoseconds time) {
    return system_tick::tick_start(system_tick::tick_at(time - std::chrono::nanoseconds{1}) + 1);
}

}  // namespace

Facilities::Facilities(Devices devices, Settings settings)
    : devices_(std::move(devices)), settings_(settings) {}

void Facilities::run_pending_tick() {
    if (triggers_enabled_) {
        run_pending_tick(devices_.clock.now());
    }
}

void Facilities::run_pending_tick(std::chrono::nanoseconds now) {
    if (!triggers_enabled_ || now < next_tick_start_) {
        return;
    }
    // However many ticks went by unseen, one poll gives what the last of them saw: the
    // program only ever reads the table, so it cannot tell the difference.
    set_last_poll_tick(system_tick::tick_at(now));
    codes_read_since_poll_ = 0;
    // The sample kept for the next pass is the joystick as it is: a read of the poll's own
    // would take what comes after it, which is for the pass after.
    apply_poll(pass_sample_ ? *pass_sample_ : sample_joystick());
}

void Facilities::set_last_poll_tick(std::int64_t tick) {
    last_poll_tick_ = tick;
    next_tick_start_ = system_tick::tick_start(tick + 1);
}

JoystickState Facilities::sample_joystick() {
    last_sample_ = devices_.joystick.sample();
    return last_sample_;
}

void Facilities::apply_poll(const JoystickState& state) {
    if (poll_would_change_table(state)) {
        idle_pass_.note_activity();
    }
    for (std::size_t button = 0; button < button_state_index.size(); ++button) {
        const std::size_t index = button_state_index[button];
        const std::uint8_t pressed = state.buttons[button] ? 0xFF : 0x00;
        buttons_[index] = pressed;
        buttons_[index - 1] = static_cast<std::uint8_t>(buttons_[index - 1] | pressed);
    }
}

bool Facilities::poll_would_change_table(const JoystickState& state) const {
    for (std::size_t button = 0; button < button_state_index.size(); ++button) {
        const std::size_t index = button_state_index[button];
        const std::uint8_t pressed = state.buttons[button] ? 0xFF : 0x00;
        if (buttons_[index] != pressed || (buttons_[index - 1] | pressed) != buttons_[index - 1]) {
            return true;
        }
    }
    return false;
}

void Facilities::reading_operation() {
    codes_read_since_poll_ = 0;
    button_read_time_.reset();
}

std::chrono::nanoseconds Facilities::button_read_time() {
    if (!button_read_time_) {
        button_read_time_ = devices_.clock.now();
    }
    return *button_read_time_;
}

void Facilities::other_operation() {
    reading_operation();
    idle_pass_.note_activity();
}

template <typename NextLook>
std::chrono::nanoseconds Facilities::sleep_while_joystick_still(NextLook next_look) {
    for (;;) {
        const std::chrono::nanoseconds now = devices_.clock.now();
        const std::chrono::nanoseconds still_until = devices_.joystick.unchanged_until();
        if (still_until <= now) {
            return now;
        }
        // A device that has to be looked at (one that is missing) is looked at where
        // the loop would look anyway, so that the look costs one wakeup, not two.
        sleep_until(still_until - now < longest_still_sleep ? next_look(still_until)
                                                            : now + longest_still_sleep,
                    now);
        // A resize or a stop and continue asks for the screen again while nothing else
        // happens.
        present();
    }
}

void Facilities::present() {
    if (!screen_mode_set_) {
        return;
    }
    devices_.display.present(screen_);
    if (screen_.anything_changed()) {
        screen_.caught_up();
    }
}

bool Facilities::wait_until(std::chrono::nanoseconds deadline) {
    std::chrono::nanoseconds now = devices_.clock.now();
    return wait_until(deadline, now);
}

bool Facilities::wait_until(std::chrono::nanoseconds deadline, std::chrono::nanoseconds& now) {
    bool waited = false;
    while (now < deadline) {
        sleep_until(deadline, now);
        waited = true;
        now = devices_.clock.now();
    }
    return waited;
}

void Facilities::sleep_until(std::chrono::nanoseconds deadline, std::chrono::nanoseconds now) {
    ++input_moment_;
    // What was kept for the next pass, and the time of the button reads, are out of date
    // after a wait.
    pass_sample_.reset();
    button_read_time_.reset();
    devices_.clock.wait_until(deadline, now);
}

void Facilities::wait_for_tone() {
    wait_until(tone_end_);
}

void Facilities::finish(int status) {
    devices_.display.restore();
    devices_.exit_process(status);
    std::abort();
}

void Facilities::check_range(int value, int lowest, int highest, const Where& where) {
    if (value < lowest || value > highest) {
        report_argument_error(where);
    }
}

void Facilities::report_argument_error(const Where& where) {
    present();
    wait_for_tone();
    devices_.display.restore();
    devices_.display.write_after_restore("Error 5 at pgm-ctr: " + decimal(where.line()));
    devices_.exit_process(argument_error_status);
    std::abort();
}

void Facilities::enable_triggers() {
    other_operation();
    if (!triggers_enabled_) {
        triggers_enabled_ = true;
        set_last_poll_tick(system_tick::tick_at(devices_.clock.now()));
    }
}

std::int16_t Facilities::read_stick(std::int16_t axis, Where where) {
    check_range(axis, 0, 3, where);
    if (axis != 0) {
        reading_operation();
        idle_pass_.note_read(static_cast<std::uint32_t>(axis),
                             axes_[static_cast<std::size_t>(axis)]);
        return axes_[static_cast<std::size_t>(axis)];
    }
    // A tick that began since the last poll is polled with the sample taken below.
    codes_read_since_poll_ = 0;
    present();
    const std::optional<std::chrono::nanoseconds> window_ended = finish_window();
    // Right after the pass's button reads, the time they used is the time here too.
    const std::chrono::nanoseconds now = window_ended ? *window_ended : button_read_time();
    button_read_time_.reset();
    // The sample that a window's end or the sleep below kept for this pass, else one now.
    JoystickState sample = pass_sample_ ? *pass_sample_ : sample_at(now);
    pass_sample_.reset();
    ++input_moment_;
    // The game port's timing window: the figure loop's pace comes from it. It opens at
    // the sample and is waited out before the pass's next read of the buttons or the
    // stick, so that what the pass does with its sample goes out at once rather than a
    // window later. The windows follow each other on a running timeline, so that the time
    // the pass spends elsewhere and the oversleep of each wait do not add up; a pass that
    // fell behind by more than a window starts the timeline afresh.
    const std::chrono::nanoseconds period = settings_.sample_duration;
    sample_end_ = sample_end_ + period >= now ? sample_end_ + period : now + period;
    // The pass that ends here did nothing but read, and read what the pass before it
    // read: the passes after it do the same until something changes. They are left out:
    // the loop sleeps until the joystick changes and samples it where the timeline would
    // have seen the change first. The button polls left out would have seen the buttons
    // as they are, which leaves their bytes as they are.
    if (idle_pass_.end_pass(sample) && !(triggers_enabled_ && poll_would_change_table(sample))) {
        leave_out_idle_passes(sample);
        // This pass is the last of those left out; the next one reads the buttons the
        // fresh sample's poll left and the stick of that sample, at once, so that what
        // it does goes out right after the change.
        axes_ = sample.axes;
        return axes_[0];
    }
    axes_ = sample.axes;
    window_open_ = true;
    return axes_[0];
}

void Facilities::leave_out_idle_passes(const JoystickState& sample) {
    const std::chrono::nanoseconds period = settings_.sample_duration;
    for (;;) {
        const std::chrono::nanoseconds changed =
            sleep_while_joystick_still([this, period](std::chrono::nanoseconds time) {
                return next_on_timeline(sample_end_, period, time);
            });
        const std::chrono::nanoseconds point = next_on_timeline(sample_end_, period, changed);
        if (triggers_enabled_ && point > sample_end_) {
            const std::chrono::nanoseconds last_left_out =
                point - std::max(period, std::chrono::nanoseconds{1});
            set_last_poll_tick(std::max(last_poll_tick_, system_tick::tick_at(last_left_out)));
        }
        sample_end_ = point;
        std::chrono::nanoseconds now = devices_.clock.now();
        wait_for_window_end(now);
        const JoystickState fresh = sample_at(now);
        // A wake that brought no change (a record that repeats the state, a look at a
        // missing stick) leaves the passes as they were.
        if (fresh != sample || (triggers_enabled_ && poll_would_change_table(fresh))) {
            pass_sample_ = fresh;
            break;
        }
        sample_end_ = point + period;
    }
}

void Facilities::wait_for_window_end(std::chrono::nanoseconds& now) {
    // From the time read for the timeline on, the clock is read once a wait: nothing but
    // arithmetic comes between a reading and the next use of the time, or, where the
    // window has passed, one look that takes no time a pass could tell.
    if (!wait_until(sample_end_, now)) {
        // A pass that took its whole window (or a window of 0) still looks at the devices
        // once, in one call, as the wait would have.
        devices_.clock.look_without_waiting();
    }
}

std::optional<std::chrono::nanoseconds> Facilities::finish_window() {
    if (!window_open_) {
        return std::nullopt;
    }
    window_open_ = false;
    std::chrono::nanoseconds now = devices_.clock.now();
    wait_for_window_end(now);
    pass_sample_ = sample_at(now);
    return now;
}

JoystickState Facilities::sample_at(std::chrono::nanoseconds now) {
    const JoystickState sample = sample_joystick();
    if (triggers_enabled_ && now >= next_tick_start_) {
        set_last_poll_tick(system_tick::tick_at(now));
        codes_read_since_poll_ = 0;
        apply_poll(sample);
    }
    return sample;
}

void Facilities::wait_for_a_new_poll() {
    const std::chrono::nanoseconds now = devices_.clock.now();
    const std::chrono::nanoseconds next_tick =
        system_tick::tick_start(system_tick::tick_at(now) + 1);
    if (triggers_enabled_ && now >= next_tick_start_) {
        // The tick turned during the run of reads that went by one time: its poll is
        // what the wait would wait for.
        button_read_time_ = now;
    } else if (triggers_enabled_ && !poll_would_change_table(last_sample_)) {
        const std::chrono::nanoseconds changed =
            sleep_while_joystick_still([next_tick](std::chrono::nanoseconds time) {
                return std::max(next_tick, next_tick_boundary(time));
            });
        wait_until(std::max(next_tick, next_tick_boundary(changed)));
    } else {
        sleep_until(next_tick, now);
    }
    if (triggers_enabled_) {
        run_pending_tick(button_read_time());
    }
}

std::int16_t Facilities::read_trigger(std::int16_t code, Where where) {
    check_range(code, 0, 7, where);
    // The display catches up first: a write that lasts into the next tick must not come
    // between the poll this read sees and the poll the next read sees. Then the axis
    // window still open ends, with its sample and its tick's poll.
    present();
    // A window that ends here polled the tick with its sample a moment ago.
    if (const std::optional<std::chrono::nanoseconds> window_ended = finish_window()) {
        button_read_time_ = window_ended;
    } else if (triggers_enabled_) {
        run_pending_tick(button_read_time());
    }
    const auto index = static_cast<std::size_t>(code);
    const auto bit = static_cast<std::uint8_t>(1u << index);
    // A busy wait reads the same bytes over and over; until the next tick they cannot
    // change (a cleared latch stays 0), so the wait may as well sleep until then. While
    // the joystick holds the buttons as the table has them, no poll can change it
    // either: the wait sleeps until the joystick changes, then until the tick that
    // would have seen that first.
    if ((codes_read_since_poll_ & bit) != 0) {
        wait_for_a_new_poll();
    }
    const std::uint8_t value = buttons_[index];
    if (index % 2 == 0) {
        buttons_[index] = 0;
        if (value != 0) {
            idle_pass_.note_activity();
        }
    }
    // A latch this read cleared reads differently next time, so that read must not wait.
    if (index % 2 == 1 || value == 0) {
        codes_read_since_poll_ = static_cast<std::uint8_t>(codes_read_since_poll_ | bit);
    }
    const std::int16_t result = value != 0 ? std::int16_t{-1} : std::int16_t{0};
    idle_pass_.note_read(0x100u + static_cast<std::uint32_t>(code), result);
    return result;
}

void Facilities::set_screen_mode(std::int16_t, std::int16_t, std::int16_t, std::int16_t, Where) {
    other_operation();
    // Whatever is asked for, the screen is the 80x25 colour text mode: the first call
    // switches to it, later ones find it set.
    if (!screen_mode_set_) {
        devices_.display.enter_screen_mode();
        screen_mode_set_ = true;
        screen_.reset();
    }
    screen_.set_colour(TextScreen::start_colour);
}

void Facilities::set_colour(std::int16_t foreground, std::int16_t background, std::int16_t border,
                            Where where) {
    other_operation();
    check_range(foreground, 0, 31, where);
    check_range(background, 0, 15, where);
    check_range(border, 0, 15, where);
    set_colour(foreground, where);
    // Backgrounds 8 to 15 show as 0 to 7: the text mode has three bits for them.
    screen_.set_colour(
        colour_byte::with_background(screen_.colour(), static_cast<std::uint8_t>(background % 8)));
    screen_.set_border(static_cast<std::uint8_t>(border));
}

void Facilities::set_colour(std::int16_t foreground, Where where) {
    other_operation();
    check_range(foreground, 0, 31, where);
    // Foregrounds 16 to 31 are 0 to 15 blinking.
    screen_.set_colour(colour_byte::with_foreground(
        screen_.colour(), static_cast<std::uint8_t>(foreground % 16), foreground >= 16));
}

void Facilities::set_width(std::int16_t columns, Where where) {
    other_operation();
    if (columns != 40 && columns != 80) {
        report_argument_error(where);
    }
    // 80 columns is what the screen has; the 40-column mode is not offered.
}

void Facilities::clear_screen() {
    other_operation();
    screen_.clear();
}

void Facilities::locate(std::int16_t row, std::int16_t column, Where where) {
    other_operation();
    check_range(row, 1, TextScreen::rows, where);
    check_range(column, 1, TextScreen::columns, where);
    screen_.locate(row, column);
}

CharText Facilities::char_text(std::int16_t code, Where where) {
    reading_operation();
    check_range(code, 0, 255, where);
    return CharText(static_cast<std::uint8_t>(code));
}

void Facilities::print_text(std::string_view text) {
    other_operation();
    // The break is asked for once a pass: the texts of one pass go out within
    // microseconds, and a Ctrl+C between them acts at the next pass's text instead, as
    // one that came a moment later would.
    if (break_asked_at_moment_ != input_moment_) {
        break_asked_at_moment_ = input_moment_;
        if (devices_.keyboard.take_break_request()) {
            devices_.keyboard.discard_keys();
            end_program();
        }
    }
    if (screen_mode_set_) {
        screen_.print_text(text);
    } else {
        devices_.display.stream_text(text);
    }
}

void Facilities::print_line_end() {
    other_operation();
    if (screen_mode_set_) {
        screen_.print_line_end();
    } else {
        devices_.display.stream_line_end();
    }
}

std::uint8_t Facilities::wait_key() {
    other_operation();
    present();
    for (;;) {
        if (const auto key = devices_.keyboard.take_key()) {
            return *key;
        }
        if (devices_.keyboard.take_break_request()) {
            devices_.keyboard.discard_keys();
            end_program();
        }
        if (devices_.keyboard.input_ended()) {
            end_program();
        }
        // The real clock wakes early for a key; the tick bounds how late a lone Escape,
        // which only its time-out completes, is noticed.
        const std::chrono::nanoseconds now = devices_.clock.now();
        sleep_until(system_tick::tick_start(system_tick::tick_at(now) + 1), now);
        other_operation();
        run_pending_tick();
        present();
    }
}

void Facilities::beep() {
    other_operation();
    present();
    const std::chrono::nanoseconds start = devices_.clock.now();
    devices_.speaker.sound(beep_frequency_hz, beep_duration);
    tone_end_ = start + beep_duration;
    wait_until(system_tick::tick_start(system_tick::tick_at(start) + beep_ticks));
    run_pending_tick();
}

void Facilities::end_program() {
    other_operation();
    present();
    wait_for_tone();
    finish(0);
}

}  // namespace joydemo
