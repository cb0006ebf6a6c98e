// Where joydemo looks for its joystick, and what each place it tried gave.
//
// A device named by the user is the one place. Otherwise the joystick devices
// /dev/input/js0 to js31 are tried in order, then joypad's FIFO at its default path,
// so that a stick that came up as js1, or a joypad started without a path, is found
// without naming it.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

#include "joydemo/linux/linux_joystick.h"

namespace joydemo {

struct JoystickPlaces {
    std::vector<std::string> devices;  // any device, tried in this order
    std::string joypad_fifo;           // then the user's own FIFO here; empty for none
};

inline constexpr int joystick_device_count = 32;

// The places for a device named by the user (`named`, from JOYDEMO_DEVICE), or with
// nothing named the joystick devices in `device_directory` and joypad's default FIFO:
// $XDG_RUNTIME_DIR/joypad, or /tmp/joypad-<uid> without a runtime directory.
JoystickPlaces joystick_places(const char* named, const char* xdg_runtime_dir, uid_t uid,
                               const std::string& device_directory = "/dev/input");

struct PlaceTried {
    std::string path;
    OpenProblem problem = OpenProblem::none;
    mode_t type = 0;  // of the place that opened
};

struct FoundJoystick {
    // The place that opened; with none, the first place, to be opened once it appears.
    std::string path;
    OpenedDevice device;
    OpenRule rule = OpenRule::any_device;
    std::vector<PlaceTried> tried;
};

FoundJoystick find_joystick(const JoystickPlaces& places);

}  // namespace joydemo
