// The questions of event_device_queries.h asked of the kernel (or of a filesystem that
// answers the same ioctls), and how a descriptor is found to be an event device at all.
#pragma once

#include <memory>
#include <string>

#include "joydemo/linux/event_device_queries.h"

namespace joydemo {

class EventDeviceProbe {
  public:
    virtual ~EventDeviceProbe() = default;
    // The questions for the event device open at `fd` (opened from `path`), or null when
    // it is none: a js node, a FIFO or a file of js_event records.
    virtual std::unique_ptr<EventDeviceQueries> event_device(const std::string& path, int fd) = 0;
};

// Takes a descriptor for an event device when it answers EVIOCGVERSION, whatever its
// file type: a character device of the kernel, or a regular file that answers the ioctls.
EventDeviceProbe& kernel_event_probe();

}  // namespace joydemo
