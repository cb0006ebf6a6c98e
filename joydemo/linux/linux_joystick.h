// The joystick through the Linux joystick interface (/dev/input/js0 and the like), or a
// FIFO that carries the same records.
//
// Missing or unopenable, it reads 0 on both axes with the buttons up. Unplugged while
// running, its buttons read up and its axes keep their last values, and it is opened
// again, at most every `reopen_interval`, until it is back. A FIFO whose writer is gone
// keeps its state: the next writer goes on from there, and when the path comes to name
// another FIFO (a joypad started afresh), that one is opened instead.
//
// An event device (one that answers the event interface's version ioctl, whatever its
// file type) reads as the js interface would give it (evdev_decoder.h). Unplugged, it
// reads as a js device does; then the directory it was in is watched (inotify) and, when
// an event node there comes to be a device of the same identity, whatever its number,
// that one is taken up. Nothing is looked at on a timer meanwhile, so a program waiting
// for it sleeps; only where the directory cannot be watched are its nodes looked at at
// every `reopen_interval`.
//
// One sample reads at most `records_per_sample` records, so a device that never runs
// dry (/dev/zero, a flooding writer) costs no more than a busy joystick and the program
// goes on between samples.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include <sys/types.h>

#include "common/stick_records.h"
#include "joydemo/facilities/devices.h"
#include "joydemo/facilities/wake_source.h"
#include "joydemo/linux/device_classification.h"
#include "joydemo/linux/evdev_decoder.h"
#include "joydemo/linux/event_device_ioctl.h"
#include "joydemo/linux/js_event_decoder.h"
#include "joydemo/linux/monotonic_clock.h"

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

// A descriptor opened for reading without blocking, safe to keep: it cannot become the
// controlling terminal and is not passed on to programs started later.
struct OpenedDevice {
    int fd = -1;
    OpenProblem problem = OpenProblem::other;
    mode_t type = 0;  // S_IFCHR, S_IFIFO or S_IFREG
    dev_t device = 0;
    ino_t inode = 0;
};

OpenedDevice open_joystick_device(const std::string& path, OpenRule rule,
                                  EventDeviceProbe& probe = kernel_event_probe());

// Its descriptor wakes the clock when records arrive, so that a program waiting for the
// stick to move sleeps until it does; a sample right after a wait that found it quiet
// reads nothing. A device that never runs dry is read a bounded amount per sample and
// not watched until the next one, so it cannot keep the clock from sleeping either.
class LinuxJoystick final : public Joystick, public WakeSource, public QuietWatchListener {
  public:
    static constexpr std::chrono::milliseconds reopen_interval{500};
    static constexpr std::size_t records_per_sample = suite::stick_records_per_sample;

    LinuxJoystick(std::string path, Clock& clock, OpenRule rule = OpenRule::any_device,
                  EventDeviceProbe& probe = kernel_event_probe());
    // Takes over a device already opened from `path` (by the search for a joystick).
    LinuxJoystick(std::string path, OpenedDevice opened, Clock& clock,
                  OpenRule rule = OpenRule::any_device,
                  EventDeviceProbe& probe = kernel_event_probe());
    ~LinuxJoystick() override;
    LinuxJoystick(const LinuxJoystick&) = delete;
    LinuxJoystick& operator=(const LinuxJoystick&) = delete;

    JoystickState sample() override;
    std::chrono::nanoseconds unchanged_until() override;

    // While an event device is unplugged, the watch on its directory.
    int wake_fd() const override { return fd_ < 0 ? directory_watch_ : flooded_ ? -1 : fd_; }
    // A read that drained the device answers the next sample as a quiet watch would.
    void on_wake() override;
    void watched(bool quiet) override { watched_and_quiet_ = quiet; }

    const std::string& path() const { return path_; }

  private:
    // False where `opened` is an event device that is no joystick, or not the one that was
    // unplugged; it is closed then.
    bool take(const OpenedDevice& opened);
    void watch_for_event_device();
    void stop_watching();
    void look_for_event_device();
    void open_device();
    void unplugged();
    void read_records();
    // A FIFO opened again after its writer left: either a writer comes back to it, or
    // the path comes to name another FIFO (joypad started again), which no record on
    // this one would tell.
    void look_at_path_while_without_writer();
    bool path_names_open_device() const;

    std::string path_;
    Clock& clock_;
    OpenRule rule_;
    int fd_ = -1;
    bool is_fifo_ = false;
    // A file's read that comes back short is not the end of what it holds: the next one
    // finds the end of the file, which unplugs it.
    bool is_regular_file_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::chrono::nanoseconds next_open_attempt_{0};
    bool without_writer_ = false;
    std::chrono::nanoseconds next_path_check_{0};
    JsEventDecoder decoder_;
    JoystickState state_;
    // What the last sample gave, and whether the last wait found the device quiet.
    JoystickState sampled_;
    bool watched_and_quiet_ = false;
    // The last read stopped at the bound, not because the device ran dry.
    bool flooded_ = false;
    // The last read found the device empty (a short read or EAGAIN).
    bool drained_ = false;
    // An event device: its questions, while it is open, and who it is, from its first
    // opening on.
    EventDeviceProbe& probe_;
    std::unique_ptr<EventDeviceQueries> event_queries_;
    std::optional<DeviceIdentity> event_identity_;
    EvdevDecoder event_decoder_;
    int directory_watch_ = -1;
};

}  // namespace joydemo
