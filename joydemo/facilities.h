// The operations through which joydemo reaches screen, keyboard, speaker and joystick.
// The program logic calls these and nothing else; tests build them over fake devices.
#pragma once

#include <chrono>
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include "devices.h"
#include "text_screen.h"

namespace joydemo {

struct Devices {
    Joystick& joystick;
    Clock& clock;
    Keyboard& keyboard;
    Speaker& speaker;
    Display& display;
    // Ends the process; never returns (tests throw from it).
    void (*exit_process)(int status);
};

struct Settings {
    // How long one axis sample takes, as the game port's timing window did on the PC.
    std::chrono::microseconds sample_duration{1100};
};

class Facilities {
public:
    using Where = std::source_location;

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

    std::string char_text(std::int16_t code, Where where = Where::current());
    void print_text(std::string_view text);
    void print_line_end();

    // Waits for a key and gives its code (0 for a key without one).
    std::uint8_t wait_key();
    // About 800 Hz for about 0.25 s; returns at the ninth tick after the call.
    void beep();
    [[noreturn]] void end_program();

    // For tests and the display.
    const TextScreen& screen() const { return screen_; }

private:
    // (implementation state: the screen, the axis and button tables, the tick of the
    //  last poll, whether a mode is set, ...)
    TextScreen screen_;
};

}  // namespace joydemo
