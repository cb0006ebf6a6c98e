// The joystick through the Linux joystick interface (/dev/input/js0 and the like), or a
// FIFO that carries the same records.
//
// Missing or unopenable, it reads 0 on both axes with the buttons up. Unplugged while
// running, its buttons read up and its axes keep their last values, and it is opened
// again, at most every `reopen_interval`, until it is back. A FIFO whose writer is gone
// keeps its state: the next writer goes on from there.
#pragma once

#include <chrono>
#include <string>

#include "joydemo/facilities/devices.h"
#include "joydemo/linux/js_event_decoder.h"
#include "joydemo/linux/monotonic_clock.h"
#include "joydemo/linux/wake_source.h"

namespace joydemo {

inline constexpr const char* default_joystick_device = "/dev/input/js0";

// Its descriptor wakes the clock when records arrive, so that a program waiting for the
// stick to move sleeps until it does; a sample right after a wait that found it quiet
// reads nothing.
class LinuxJoystick final : public Joystick, public WakeSource, public QuietWatchListener {
  public:
    static constexpr std::chrono::milliseconds reopen_interval{500};

    LinuxJoystick(std::string path, Clock& clock);
    ~LinuxJoystick() override;
    LinuxJoystick(const LinuxJoystick&) = delete;
    LinuxJoystick& operator=(const LinuxJoystick&) = delete;

    JoystickState sample() override;
    std::chrono::nanoseconds unchanged_until() override;

    int wake_fd() const override { return fd_; }
    void on_wake() override { read_records(); }
    void watched(bool quiet) override { watched_and_quiet_ = quiet; }

  private:
    void open_device();
    void unplugged();
    void read_records();

    std::string path_;
    Clock& clock_;
    int fd_ = -1;
    bool is_fifo_ = false;
    std::chrono::nanoseconds next_open_attempt_{0};
    JsEventDecoder decoder_;
    JoystickState state_;
    // What the last sample gave, and whether the last wait found the device quiet.
    JoystickState sampled_;
    bool watched_and_quiet_ = false;
};

}  // namespace joydemo
