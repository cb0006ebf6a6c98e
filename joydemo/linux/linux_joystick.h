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

namespace joydemo {

inline constexpr const char* default_joystick_device = "/dev/input/js0";

class LinuxJoystick final : public Joystick {
  public:
    static constexpr std::chrono::milliseconds reopen_interval{500};

    LinuxJoystick(std::string path, Clock& clock);
    ~LinuxJoystick() override;
    LinuxJoystick(const LinuxJoystick&) = delete;
    LinuxJoystick& operator=(const LinuxJoystick&) = delete;

    JoystickState sample() override;

  private:
    void open_device();
    void unplugged();

    std::string path_;
    Clock& clock_;
    int fd_ = -1;
    bool is_fifo_ = false;
    std::chrono::nanoseconds next_open_attempt_{0};
    JsEventDecoder decoder_;
    JoystickState state_;
};

}  // namespace joydemo
