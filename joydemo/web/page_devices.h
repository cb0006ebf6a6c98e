// The devices of joydemo's facilities in a web page: the page's script (page/page.js)
// keeps what its events bring (keys, the gamepad, the first gesture that lets it sound)
// and draws the screen; these classes ask it, when the facilities ask them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "joydemo/facilities/devices.h"

namespace joydemo::web {

// performance.now() from the program's start. A wait yields to the page, which ends it
// early for a key, the stick or a gamepad that comes or goes.
class PageClock final : public Clock {
  public:
    // `second_break` ends the program at once; it is called after a wait that a second
    // Ctrl+C cut short, as the terminal's keyboard does while nothing is output.
    explicit PageClock(std::function<void()> second_break);

    std::chrono::nanoseconds now() override;
    void wait_until(std::chrono::nanoseconds deadline, std::chrono::nanoseconds now) override;
    void look_without_waiting() override;

  private:
    void wait_for(double milliseconds);

    std::function<void()> second_break_;
    double start_ms_ = 0;
    // When the program last gave the page its turn: a run of passes that never wait must
    // still let the page see its events and draw.
    double last_yield_ms_ = 0;
};

// The first gamepad with two axes and a button, else, where the page was asked for it,
// the keyboard as a stick. A pad that goes reads its buttons up and keeps its axes' last
// readings until it (or, failing it, another pad) is there again; one that was never
// there reads 0 on both axes, which the program takes for no joystick.
class PageJoystick final : public Joystick {
  public:
    explicit PageJoystick(Clock& clock) : clock_(clock) {}

    JoystickState sample() override;
    std::chrono::nanoseconds unchanged_until() override;

  private:
    Clock& clock_;
    JoystickState state_;
};

class PageKeyboard final : public Keyboard {
  public:
    std::optional<std::uint8_t> take_key() override;
    bool take_break_request() override;
    void discard_keys() override;
};

// A square wave through Web Audio, as the PC speaker's; silent until the page has had a
// key or a click, before which browsers let no page sound.
class PageSpeaker final : public Speaker {
  public:
    void sound(int frequency_hz, std::chrono::milliseconds duration) override;
};

// Before the first screen mode, the text stream in the page's text area; then the 80x25
// cells on its canvas, sent by the cells that changed.
class PageDisplay final : public Display {
  public:
    PageDisplay();

    void stream_text(std::string_view cp437_text) override;
    void stream_line_end() override;
    void enter_screen_mode() override;
    void present(const TextScreen& screen) override;
    void restore() override;
    void write_after_restore(std::string_view cp437_text) override;

  private:
    void add_cell(const TextScreen& screen, std::size_t index);

    bool screen_mode_ = false;
    // Four bytes a changed cell: its index (low byte first), its character, its colour.
    // Kept from one present to the next, so that a pass allocates nothing.
    std::vector<std::uint8_t> changed_;
};

// The page's sample duration for the figure loop's pace (the address's sample_us, as the
// terminal's JOYDEMO_SAMPLE_US), if it gives a good one.
std::optional<std::chrono::microseconds> page_sample_duration();

// Tells the page that the program ended with `status`; the program goes no further.
[[noreturn]] void end_on_page(int status);

}  // namespace joydemo::web
