/*
 * Answers the evdev questions from a record filled in by hand and builds the raw bytes a reader
 * would receive. FakeEventProbe::add stores a device under a path and returns a shared pointer to
 * it; event_device wraps that same object in a FakeEventQueries. A change made through the pointer
 * therefore shows in the next answer, and queries already handed out keep working after their path
 * is removed.
 */
#include "joydemo/testing/fake_event_device.h"

#include <cstring>
#include <utility>

#include <linux/input.h>
#include <linux/joystick.h>

namespace joydemo::testing {

// Repeated codes set the same bit again, and an empty list gives a set with no bits.
CodeBits codes(std::initializer_list<unsigned> list) {
    CodeBits bits;
    for (const unsigned code : list) {
        bits.set(code);
    }
    return bits;
}

FakeEventDevice FakeEventDevice::pad(std::string name) {
    FakeEventDevice device;
    device.id = DeviceId{BUS_USB, 0x045e, 0x028e, 0x0110};
    device.name = std::move(name);
    device.phys = "usb-0000:00:14.0-2/input0";
    device.keys = codes({BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST, BTN_TL, BTN_TR});
    for (const unsigned code : std::initializer_list<unsigned>{ABS_X, ABS_Y, ABS_RX, ABS_RY}) {
        // All four axes rest at 0, the middle of their range.
        device.axes[code] = AxisInfo{0, -32767, 32767, 128};
    }
    return device;
}

// Leaves phys empty, unlike pad, so this device gives no answer to phys().
FakeEventDevice FakeEventDevice::stick(std::string name) {
    FakeEventDevice device;
    device.id = DeviceId{BUS_USB, 0x06a3, 0x0464, 0x0100};
    device.name = std::move(name);
    device.keys = codes({BTN_TRIGGER, BTN_THUMB});
    device.axes[ABS_X] = AxisInfo{128, 0, 255, 0};
    device.axes[ABS_Y] = AxisInfo{128, 0, 255, 0};
    return device;
}

std::optional<DeviceId> FakeEventQueries::id() {
    if (device_->refuse_everything) {
        return std::nullopt;
    }
    return device_->id;
}

std::optional<std::string> FakeEventQueries::name() {
    if (device_->refuse_everything) {
        return std::nullopt;
    }
    return device_->name;
}

std::optional<std::string> FakeEventQueries::phys() {
    // An empty string stands for a device that has no such text, and is answered like a refusal.
    if (device_->refuse_everything || device_->phys.empty()) {
        return std::nullopt;
    }
    return device_->phys;
}

std::optional<std::string> FakeEventQueries::uniq() {
    if (device_->refuse_everything || device_->uniq.empty()) {
        return std::nullopt;
    }
    return device_->uniq;
}

std::optional<CodeBits> FakeEventQueries::properties() {
    // Only the capability questions look at refuse_capabilities; id, name and keys_down are still
    // answered under it.
    if (device_->refuse_everything || device_->refuse_capabilities) {
        return std::nullopt;
    }
    return device_->properties;
}

std::optional<CodeBits> FakeEventQueries::codes(unsigned type) {
    if (device_->refuse_everything || device_->refuse_capabilities) {
        return std::nullopt;
    }
    // Derived from the axes map, so the axis bits listed here and the codes that axis() answers
    // for cannot disagree.
    CodeBits absolute;
    for (const auto& [code, info] : device_->axes) {
        absolute.set(code);
    }
    switch (type) {
        case 0: {
            // Type 0 asks which event types exist. For stick() that gives EV_SYN, EV_KEY and
            // EV_ABS, but not EV_REL. The qualification is needed because plain codes would find
            // this member function.
            CodeBits types = testing::codes({EV_SYN});
            types.set(EV_KEY, device_->keys.any());
            types.set(EV_ABS, absolute.any());
            types.set(EV_REL, device_->relative.any());
            return types;
        }
        case EV_KEY:
            return device_->keys;
        case EV_ABS:
            return absolute;
        case EV_REL:
            return device_->relative;
        default:
            // A type that is not modelled gets an empty set, which unlike nullopt is still an
            // answer.
            return CodeBits{};
    }
}

std::optional<AxisInfo> FakeEventQueries::axis(unsigned code) {
    const auto found = device_->axes.find(code);
    if (device_->refuse_everything || device_->refuse_capabilities ||
        found == device_->axes.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<CodeBits> FakeEventQueries::keys_down() {
    if (device_->refuse_everything) {
        return std::nullopt;
    }
    return device_->keys_down;
}

std::shared_ptr<FakeEventDevice> FakeEventProbe::add(const std::string& path,
                                                     FakeEventDevice device) {
    auto shared = std::make_shared<FakeEventDevice>(std::move(device));
    // Adding a path again replaces its device for later lookups; earlier queries keep the old one.
    devices_[path] = shared;
    return shared;
}

std::unique_ptr<EventDeviceQueries> FakeEventProbe::event_device(const std::string& path,
                                                                 int /*fd*/) {
    // Counted before the lookup, so paths without a device count too.
    ++questions_;
    const auto found = devices_.find(path);
    if (found == devices_.end()) {
        return nullptr;
    }
    return std::make_unique<FakeEventQueries>(found->second);
}

namespace {

// A record's bytes as the kernel's struct lays them out.
template <typename Record>
std::string bytes_of(const Record& record) {
    // Sized by the struct, so zero bytes inside the record are kept; a js_event gives 8 bytes.
    std::string bytes(sizeof record, '\0');
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

}  // namespace

std::string input_event_record(std::uint16_t type, std::uint16_t code, std::int32_t value) {
    // The time fields stay zero, since only type, code and value are set.
    input_event event{};
    event.type = type;
    event.code = code;
    event.value = value;
    return bytes_of(event);
}

std::string js_event_record(std::uint8_t type, std::uint8_t number, std::int16_t value) {
    js_event event{};
    event.time = 1234;
    event.type = type;
    event.number = number;
    event.value = value;
    return bytes_of(event);
}

}  // namespace joydemo::testing
