// Where joydemo looks for its joystick, and what each place it tried gave.
//
// A device named by the user is the one place. Otherwise the event devices of
// /dev/input are looked at in number order and the first that is a joystick by its
// capabilities is taken, so that a keyboard or a mouse with an X axis never is; then
// the joystick devices /dev/input/js0 to js31 (the kernel's joydev), for a stick whose
// event device could not be read, leaving out those whose input device is known to be no
// joystick; then joypad's FIFO at its default path, so that a joypad started without a
// path is found without naming it.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "joydemo/linux/device_classification.h"
#include "joydemo/linux/device_opening.h"
#include "joydemo/linux/event_device_ioctl.h"

namespace joydemo {

struct JoystickPlaces {
    // The folder of the event devices, where nothing is named; empty where one is.
    std::string event_directory;
    std::vector<std::string> event_devices;  // looked at first, in this order
    std::vector<std::string> devices;        // then any device, tried in this order
    std::string joypad_fifo;                 // then the user's own FIFO here; empty for none
};

inline constexpr int joystick_device_count = 32;

// The places for a device named by the user (`named`, from JOYDEMO_DEVICE), or with
// nothing named the event and joystick devices in `device_directory` and joypad's default
// FIFO: $XDG_RUNTIME_DIR/joypad, or /tmp/joypad-<uid> without a runtime directory.
JoystickPlaces joystick_places(const char* named, const char* xdg_runtime_dir, uid_t uid,
                               const std::string& device_directory = "/dev/input");

// What joydemo saw of a device behind a place: its identity and what it is.
struct SeenDevice {
    DeviceIdentity identity;
    DeviceKind kind = DeviceKind::unanswered;
};

struct PlaceTried {
    PlaceTried(std::string place, OpenProblem why, mode_t opened_type = 0,
               std::optional<SeenDevice> device = std::nullopt, bool event = false)
        : path(std::move(place)),
          problem(why),
          type(opened_type),
          seen(std::move(device)),
          event_device(event) {}

    std::string path;
    OpenProblem problem = OpenProblem::none;
    mode_t type = 0;  // of the place that opened
    // For an event device, what it answered; for a js node, its input device as sysfs
    // shows it, where it does.
    std::optional<SeenDevice> seen;
    // An event device: told apart from a js node or a FIFO by the event interface's
    // version ioctl.
    bool event_device = false;
};

struct SearchOptions {
    EventDeviceProbe* probe = &kernel_event_probe();
    // Where sysfs is ("/sys"), to know the input device behind a js node; empty to look
    // at none.
    std::string sysfs_root;
    // Go on past the joystick found and look at every place, as --list shows them, and
    // say so of an event folder that holds no event node (or is not there).
    bool look_at_all = false;
};

struct FoundJoystick {
    // The place that opened; with none, the first place, to be opened once it appears.
    std::string path;
    OpenedDevice device;
    OpenRule rule = OpenRule::any_device;
    std::vector<PlaceTried> tried;
};

FoundJoystick find_joystick(const JoystickPlaces& places, const SearchOptions& options = {});

// The input device behind js node `name` (js0) in sysfs, where sysfs tells.
std::optional<SeenDevice> sysfs_input_device(const std::string& sysfs_root,
                                             const std::string& name);
// The event node's name (event5) of that input device, or empty.
std::string sysfs_event_sibling(const std::string& sysfs_root, const std::string& name);

}  // namespace joydemo
