// Opening the path of a joystick and judging what opened: whether it may be read at all
// (its type, its owner, who else may write into it, a link on the way), and why not.
// The descriptor is opened so that it is safe to keep: it cannot become the controlling
// terminal and is not passed on to programs started later.
#pragma once

#include <string>

#include <sys/types.h>

#include "common/unique_fd.h"
#include "joydemo/linux/event_device_ioctl.h"

namespace joydemo {

inline constexpr const char* default_joystick_device = "/dev/input/js0";

// Why a path gave no joystick to read.
enum class OpenProblem {
    none,
    missing,             // nothing by that name, or a directory on the way is missing
    no_permission,       // the user may not read it
    not_a_joystick,      // a directory, socket or block device
    symbolic_link,       // a FIFO or file reached through a link, or any link where only
                         // the user's own FIFO will do
    foreign_owner,       // a FIFO, file or terminal of another user
    writable_by_others,  // a FIFO or file that the group or others may write into
    not_a_fifo,          // something else where only the user's own FIFO will do
    no_joystick_device,  // an event device, or the input device behind a js node, that
                         // is no joystick by what it has (see PlaceTried::seen)
    no_event_devices,    // a folder of event devices that holds none
    read_elsewhere,      // a FIFO that another reader (a second joydemo) holds
    other,               // any other failure to open
};

// What the path may name. The device the user names may be any character device, FIFO
// or regular file; joypad's default FIFO sits where others may create files (/tmp), so
// only a FIFO is taken there. Whichever the rule, a FIFO or file is taken only when it
// is the user's own (or root's), reached without a symbolic link and writable by nobody
// else (common/stick_file_rule.h), since whoever may write into it moves the stick; a
// device node (/dev/input/js0, the group input's) is the system's, also through a link,
// and so is a regular file that answers the event interface's ioctls (`probe`): a
// filesystem's driver serves it, as the kernel serves a node, in the kernel's mode 0660.
enum class OpenRule { any_device, own_fifo };

// A descriptor opened for reading without blocking, or none and why.
struct OpenedDevice {
    suite::UniqueFd fd;
    OpenProblem problem = OpenProblem::other;
    mode_t type = 0;  // S_IFCHR, S_IFIFO or S_IFREG
    dev_t device = 0;
    ino_t inode = 0;
};

OpenedDevice open_joystick_device(const std::string& path, OpenRule rule,
                                  EventDeviceProbe& probe = kernel_event_probe());

// Why an open(2) or opendir(3) that failed with `error` gave nothing to read.
OpenProblem problem_of_error(int error);

// Whether `path` still names the file `device` and `inode` (a symbolic link itself where
// the rule takes no link), rather than a new one made there meanwhile.
bool path_names_file(const std::string& path, OpenRule rule, dev_t device, ino_t inode);

}  // namespace joydemo
