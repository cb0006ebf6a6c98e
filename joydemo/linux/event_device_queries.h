// The questions joydemo asks an event device (the evdev ioctls), behind an interface so
// that the decoding, the classification and the search can be tested with capabilities
// given by hand instead of by a kernel.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>

#include <linux/input.h>

namespace joydemo {

// A set of event codes of one type (keys, absolute axes, ...), sized for the largest.
using CodeBits = std::bitset<KEY_CNT>;

struct AxisInfo {
    std::int32_t value = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t flat = 0;
};

struct DeviceId {
    std::uint16_t bus = 0;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::uint16_t version = 0;
};

// Each answer is empty where the device refused the question.
class EventDeviceQueries {
  public:
    virtual ~EventDeviceQueries() = default;
    virtual std::optional<DeviceId> id() = 0;
    virtual std::optional<std::string> name() = 0;
    virtual std::optional<std::string> phys() = 0;
    virtual std::optional<std::string> uniq() = 0;
    virtual std::optional<CodeBits> properties() = 0;
    // The event types the device sends for `type` 0, else the codes of that type.
    virtual std::optional<CodeBits> codes(unsigned type) = 0;
    virtual std::optional<AxisInfo> axis(unsigned code) = 0;
    // The keys held down now.
    virtual std::optional<CodeBits> keys_down() = 0;
};

}  // namespace joydemo
