// Event devices without a kernel: what a device answers to the evdev questions, given
// by hand, and a probe that hands those answers out for the paths a test names, so that
// files and FIFOs in a temporary directory stand for event nodes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "joydemo/linux/event_device_ioctl.h"
#include "joydemo/linux/event_device_queries.h"

namespace joydemo::testing {

CodeBits codes(std::initializer_list<unsigned> list);

// What one device answers; a question marked refused gets no answer. Tests may change
// it while a reader holds it (a pad whose state moves on while records are lost).
struct FakeEventDevice {
    DeviceId id{};
    std::string name;
    std::string phys;
    std::string uniq;
    CodeBits properties;
    CodeBits keys;
    CodeBits relative;
    std::map<unsigned, AxisInfo> axes;
    CodeBits keys_down;
    bool refuse_everything = false;    // no answer to any question
    bool refuse_capabilities = false;  // names itself, but says not what it has

    // A gamepad: X, Y, RX, RY of ±32767 (flat 128), A, B, X, Y, the shoulders.
    static FakeEventDevice pad(std::string name = "Pad");
    // A stick whose two axes run 0..255 (flat 0), with trigger and thumb.
    static FakeEventDevice stick(std::string name = "Stick");
};

class FakeEventQueries final : public EventDeviceQueries {
  public:
    explicit FakeEventQueries(std::shared_ptr<FakeEventDevice> device)
        : device_(std::move(device)) {}

    std::optional<DeviceId> id() override;
    std::optional<std::string> name() override;
    std::optional<std::string> phys() override;
    std::optional<std::string> uniq() override;
    std::optional<CodeBits> properties() override;
    std::optional<CodeBits> codes(unsigned type) override;
    std::optional<AxisInfo> axis(unsigned code) override;
    std::optional<CodeBits> keys_down() override;

  private:
    std::shared_ptr<FakeEventDevice> device_;
};

// The files at the paths a test gave devices for are event devices; every other is not.
class FakeEventProbe final : public EventDeviceProbe {
  public:
    std::shared_ptr<FakeEventDevice> add(const std::string& path, FakeEventDevice device);
    void remove(const std::string& path) { devices_.erase(path); }
    std::unique_ptr<EventDeviceQueries> event_device(const std::string& path, int fd) override;
    // How many descriptors it was asked about, for what a look costs.
    std::size_t questions() const { return questions_; }

  private:
    std::map<std::string, std::shared_ptr<FakeEventDevice>> devices_;
    std::size_t questions_ = 0;
};

// One record of the event interface (struct input_event), as a device gives it.
std::string input_event_record(std::uint16_t type, std::uint16_t code, std::int32_t value);
// One record of the joystick interface (struct js_event), as a js node or joypad gives it.
std::string js_event_record(std::uint8_t type, std::uint8_t number, std::int16_t value);

}  // namespace joydemo::testing
