#include "joydemo/linux/joystick_discovery.h"

#include "common/joypad_fifo_path.h"

namespace joydemo {

JoystickPlaces joystick_places(const char* named, const char* xdg_runtime_dir, uid_t uid,
                               const std::string& device_directory) {
    JoystickPlaces places;
    if (named != nullptr && *named != '\0') {
        places.devices.emplace_back(named);
        return places;
    }
    for (int number = 0; number < joystick_device_count; ++number) {
        places.devices.push_back(device_directory + "/js" + std::to_string(number));
    }
    places.joypad_fifo = suite::default_joypad_fifo_path(xdg_runtime_dir, uid);
    return places;
}

FoundJoystick find_joystick(const JoystickPlaces& places) {
    FoundJoystick found;
    const auto try_place = [&found](const std::string& path, OpenRule rule) {
        OpenedDevice opened = open_joystick_device(path, rule);
        found.tried.push_back(PlaceTried{path, opened.problem, opened.type});
        if (opened.fd < 0) {
            return false;
        }
        found.path = path;
        found.device = opened;
        found.rule = rule;
        return true;
    };
    for (const std::string& path : places.devices) {
        if (try_place(path, OpenRule::any_device)) {
            return found;
        }
    }
    if (!places.joypad_fifo.empty() && try_place(places.joypad_fifo, OpenRule::own_fifo)) {
        return found;
    }
    if (!places.devices.empty()) {
        found.path = places.devices.front();
    }
    return found;
}

}  // namespace joydemo
