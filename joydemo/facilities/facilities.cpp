#include "joydemo/facilities/facilities.h"

#include <cstdlib>

#include "joydemo/facilities/system_tick.h"

namespace joydemo {
namespace {

constexpr int beep_frequency_hz = 800;
constexpr std::chrono::milliseconds beep_duration{250};
constexpr std::int64_t beep_ticks = 9;

// Where each button of the device lands in the button table, as the index of its state
// byte; its latch is the index below. Device order: A 1, A 2, B 1, B 2.
constexpr std::array<std::size_t, 4> button_state_index = {1, 5, 3, 7};

std::string decimal(std::uint_least32_t value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + value % 10));
        value /= 10;
    } while (value != 0);
    return digits;
}

}  // namespace

Facilities::Facilities(Devices devices, Settings settings)
    : devices_(devices), settings_(settings) {}

void Facilities::run_pending_tick() {
    if (!triggers_enabled_) {
        return;
    }
    const std::int64_t tick = system_tick::tick_at(devices_.clock.now());
    if (tick <= last_poll_tick_) {
        return;
    }
    // However many ticks went by unseen, one poll gives what the last of them saw: the
    // program only ever reads the table, so it cannot tell the difference.
    last_poll_tick_ = tick;
    codes_read_since_poll_ = 0;
    const JoystickState state = devices_.joystick.sample();
    for (std::size_t button = 0; button < button_state_index.size(); ++button) {
        const std::size_t index = button_state_index[button];
        const std::uint8_t pressed = state.buttons[button] ? 0xFF : 0x00;
        buttons_[index] = pressed;
        buttons_[index - 1] = static_cast<std::uint8_t>(buttons_[index - 1] | pressed);
    }
}

void Facilities::other_operation() {
    run_pending_tick();
    codes_read_since_poll_ = 0;
}

void Facilities::present() {
    if (screen_mode_set_) {
        devices_.display.present(screen_);
    }
}

void Facilities::wait_until(std::chrono::nanoseconds deadline) {
    while (devices_.clock.now() < deadline) {
        devices_.clock.wait_until(deadline);
    }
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
        last_poll_tick_ = system_tick::tick_at(devices_.clock.now());
    }
}

std::int16_t Facilities::read_stick(std::int16_t axis, Where where) {
    other_operation();
    check_range(axis, 0, 3, where);
    present();
    if (axis == 0) {
        axes_ = devices_.joystick.sample().axes;
        // The game port's timing window: the figure loop's pace comes from it. The
        // windows follow each other on a running timeline, so that the time the pass
        // spends elsewhere and the oversleep of each wait do not add up; a pass that
        // fell behind by more than a window starts the timeline afresh.
        const auto now = devices_.clock.now();
        sample_end_ = sample_end_ + settings_.sample_duration >= now
                          ? sample_end_ + settings_.sample_duration
                          : now + settings_.sample_duration;
        wait_until(sample_end_);
        run_pending_tick();
    }
    return axes_[static_cast<std::size_t>(axis)];
}

std::int16_t Facilities::read_trigger(std::int16_t code, Where where) {
    check_range(code, 0, 7, where);
    // The display catches up first: a write that lasts into the next tick must not come
    // between the poll this read sees and the poll the next read sees.
    present();
    run_pending_tick();
    const auto index = static_cast<std::size_t>(code);
    const auto bit = static_cast<std::uint8_t>(1u << index);
    // A busy wait reads the same bytes over and over; until the next tick they cannot
    // change (a cleared latch stays 0), so the wait may as well sleep until then.
    if ((codes_read_since_poll_ & bit) != 0) {
        devices_.clock.wait_until(
            system_tick::tick_start(system_tick::tick_at(devices_.clock.now()) + 1));
        run_pending_tick();
    }
    const std::uint8_t value = buttons_[index];
    if (index % 2 == 0) {
        buttons_[index] = 0;
    }
    // A latch this read cleared reads differently next time, so that read must not wait.
    if (index % 2 == 1 || value == 0) {
        codes_read_since_poll_ = static_cast<std::uint8_t>(codes_read_since_poll_ | bit);
    }
    return value != 0 ? std::int16_t{-1} : std::int16_t{0};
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
    const auto background_bits = static_cast<std::uint8_t>((background % 8) << 4);
    screen_.set_colour(static_cast<std::uint8_t>((screen_.colour() & 0x8F) | background_bits));
    screen_.set_border(static_cast<std::uint8_t>(border));
}

void Facilities::set_colour(std::int16_t foreground, Where where) {
    other_operation();
    check_range(foreground, 0, 31, where);
    const auto blink_bit = static_cast<std::uint8_t>(foreground >= 16 ? 0x80 : 0x00);
    const auto foreground_bits = static_cast<std::uint8_t>(foreground % 16);
    screen_.set_colour(
        static_cast<std::uint8_t>((screen_.colour() & 0x70) | blink_bit | foreground_bits));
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

std::string Facilities::char_text(std::int16_t code, Where where) {
    other_operation();
    check_range(code, 0, 255, where);
    return std::string(1, static_cast<char>(static_cast<unsigned char>(code)));
}

void Facilities::print_text(std::string_view text) {
    other_operation();
    if (devices_.keyboard.take_break_request()) {
        devices_.keyboard.discard_keys();
        end_program();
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
        devices_.clock.wait_until(
            system_tick::tick_start(system_tick::tick_at(devices_.clock.now()) + 1));
        other_operation();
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
