// A node of the Linux joystick interface (/dev/input/js0): js records as the kernel's
// joydev gives them. Unplugged, its read fails; it is then lost, and the path is opened
// again from time to time until the stick is back.
#pragma once

#include <string>

#include "common/unique_fd.h"
#include "joydemo/linux/js_event_decoder.h"
#include "joydemo/linux/stick_source.h"

namespace joydemo {

class JsNodeSource final : public StickSource {
  public:
    JsNodeSource(std::string path, suite::UniqueFd fd)
        : path_(std::move(path)), fd_(std::move(fd)) {}

    const std::string& path() const override { return path_; }
    int wake_fd() const override { return fd_.get(); }
    SourceRead read(JoystickState& state) override;

  private:
    std::string path_;
    suite::UniqueFd fd_;
    JsEventDecoder decoder_;
};

}  // namespace joydemo
