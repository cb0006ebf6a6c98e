// What joydemo tells the user when it found no joystick: each place it tried and why
// that place gave none (an event device by its name and what it is), in the program's
// German and the form of standard error; and the list of places --list shows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "joydemo/linux/joystick_discovery.h"
#include "joydemo/terminal/terminal_text.h"

namespace joydemo {

// The last line of the report and of a list that takes nothing: how to get a stick
// without one. Within 80 columns, so that it is one line at the terminal too.
inline constexpr std::string_view without_a_joystick_hint =
    "joydemo: Ohne Joystick: joypad in einem zweiten Terminal starten, dann joydemo.\n";

// One line per place tried and why it gave no joystick, for standard error once the
// program has found none (a run of numbered devices that failed alike is one line), and
// the hint how to get a stick without one.
std::string no_joystick_report(const std::vector<PlaceTried>& tried, const StreamForm& form);

// What --list shows: every place looked at, each event device's name, what it is and its
// bus, vendor and product, and the one joydemo would take.
std::string device_list(const FoundJoystick& found, const StreamForm& form);

}  // namespace joydemo
