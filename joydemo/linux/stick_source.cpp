/*
 * Chooses the source for a descriptor that is already open: the event device probe is asked first,
 * then the file type decides, and a js node is what remains.
 */
#include "joydemo/linux/stick_source.h"

#include <utility>

#include <sys/stat.h>

#include "joydemo/linux/device_classification.h"
#include "joydemo/linux/event_device_source.h"
#include "joydemo/linux/js_node_source.h"
#include "joydemo/linux/stick_file_source.h"

namespace joydemo {

std::unique_ptr<StickSource> open_stick_source(const std::string& path, OpenRule rule,
                                               OpenedDevice opened, Clock& clock,
                                               EventDeviceProbe& probe, JoystickState& state,
                                               bool writer_left) {
    if (std::unique_ptr<EventDeviceQueries> queries = probe.event_device(path, opened.fd.get())) {
        const EventDeviceFacts facts = describe_event_device(*queries);
        // Null ends the choice here, so a keyboard's or mouse's event device is not tried as a js
        // node below.
        if (facts.kind != DeviceKind::joystick) {
            return nullptr;
        }
        // The facts had to be taken before this, since the queries and the descriptor now move
        // into the source.
        return std::make_unique<EventDeviceSource>(path, std::move(opened), std::move(queries),
                                                   facts, clock, probe, state);
    }
    if (opened.type == S_IFIFO || opened.type == S_IFREG) {
        return std::make_unique<StickFileSource>(path, rule, std::move(opened), clock, writer_left);
    }
    return std::make_unique<JsNodeSource>(path, std::move(opened.fd));
}

}  // namespace joydemo
