// What the facilities need from the machine, one small interface per device, so that
// tests can put a scripted joystick, a manual clock and a recording display in place
// of the real ones.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace joydemo {

class TextScreen;

// The state of the game port: axis readings 0 to 255 in the order joystick A x, A y,
// B x, B y (0 where nothing answers), and the buttons in the order A 1, A 2, B 1, B 2.
struct JoystickState {
    std::array<std::uint8_t, 4> axes{};
    std::array<bool, 4> buttons{};
    friend bool operator==(const JoystickState&, const JoystickState&) = default;
};

class Joystick {
  public:
    virtual ~Joystick() = default;
    // The latest state of the device.
    virtual JoystickState sample() = 0;
    // Until when the state stays what the last `sample` gave, as far as the device can
    // tell without being sampled again. A device whose news ends the clock's waits early
    // gives nanoseconds::max() while nothing new came in, and a time already past once
    // something did; one that must be looked at gives when to look next. The default
    // knows nothing, so every pass samples it.
    virtual std::chrono::nanoseconds unchanged_until() { return std::chrono::nanoseconds::min(); }
};

// Monotonic time since the program started.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::chrono::nanoseconds now() = 0;
    // Returns at `deadline` or later; may return early when a key, a joystick record or
    // a signal arrives, so that callers re-check what they wait for. `now` is what `now()`
    // gave a moment ago: every caller has just read it, and the wait is reckoned from it
    // rather than from a reading of its own.
    virtual void wait_until(std::chrono::nanoseconds deadline, std::chrono::nanoseconds now) = 0;
    // Where a deadline had passed before the wait began: looks at what a wait watches
    // without waiting, so that the devices' next looks find their answers as after a
    // wait. The default knows of nothing to look at.
    virtual void look_without_waiting() {}
};

// Keys as the program gets them: a code page 437 byte, or 0 for a key without one.
class Keyboard {
  public:
    virtual ~Keyboard() = default;
    // The next key typed, without waiting. Ctrl+C is never a key: it sets the break
    // request instead.
    virtual std::optional<std::uint8_t> take_key() = 0;
    // True once Ctrl+C was pressed since the last call; clears the request.
    virtual bool take_break_request() = 0;
    // Drops every key typed and not yet taken.
    virtual void discard_keys() = 0;
    // True once no key can come any more (standard input is a file or pipe at its end),
    // so that waiting for one would never finish.
    virtual bool input_ended() { return false; }
};

class Speaker {
  public:
    virtual ~Speaker() = default;
    // Starts a tone that stops by itself after `duration`.
    virtual void sound(int frequency_hz, std::chrono::milliseconds duration) = 0;
};

// The terminal that shows the text screen.
class Display {
  public:
    virtual ~Display() = default;
    // Before any screen mode is set, text goes out as a stream at the cursor where the
    // program found it.
    virtual void stream_text(std::string_view cp437_text) = 0;
    virtual void stream_line_end() = 0;
    // The first screen mode: from here on the display shows `screen`.
    virtual void enter_screen_mode() = 0;
    // Sends what changed on `screen` since the last call, in one write; the cells that
    // `screen` marks as changed are all that can differ from what the last call sent.
    virtual void present(const TextScreen& screen) = 0;
    // Back to the terminal as the program found it: cursor shown, colours reset, the
    // full-screen view left, the terminal mode restored.
    virtual void restore() = 0;
    // After `restore`, writes a line of text on the restored terminal.
    virtual void write_after_restore(std::string_view cp437_text) = 0;
};

}  // namespace joydemo
