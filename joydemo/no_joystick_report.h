// What joydemo tells the user when it found no joystick: each place it tried and why
// that place gave none (an event device by its name and what it is), in the program's
// German and the form of standard error; and the list of places --list shows.
#pragma once

#include <string>
#include <vector>

#include "joydemo/linux/joystick_discovery.h"
#include "joydemo/terminal/terminal_text.h"

namespace joydemo {

// One line per place tried and why it gave no joystick, for standard error once the
// program has found none; a run of numbered devices that failed alike is one line.
std::string no_joystick_report(const std::vector<PlaceTried>& tried, const StreamForm& form);

// What --list shows: every place looked at, each event device's name, what it is and its
// bus, vendor and product, and the one joydemo would take.
std::string device_list(const FoundJoystick& found, const StreamForm& form);

}  // namespace joydemo
