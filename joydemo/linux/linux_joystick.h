// The joystick as Linux gives it: an event device (/dev/input/eventN), a node of the
// joystick interface (/dev/input/js0 and the like), or a FIFO or file that carries the
// latter's records, each read by a source of its own kind (stick_source.h).
//
// Missing or unopenable, it reads 0 on both axes with the buttons up, and the path is
// opened again, at most every `reopen_interval`, until it gives a joystick. Lost while
// running (unplugged, a FIFO's writer gone), its buttons read up and its axes keep their
// last values until it is back; how it comes back is its source's to say: the path
// opened again, a FIFO's next writer, an event device followed to its next node.
//
// Its descriptor wakes the clock when records arrive, so that a program waiting for the
// stick to move sleeps until it does. A wake only says that something came: the sample
// reads it, so that what is read is what the stick is at the sample point, and the records
// of one push reach the program's samples one lot at a time, however the waits fall. A
// sample right after a wait that found the device quiet reads nothing. Once read, the
// device is not watched, whether records came (a stick in motion sends some every sample)
// or it was quiet (a stick held over): the next sample reads it, and the wait in between
// ends on time alone, once, with no look at the device before and after; a program that
// goes to sleep until the stick changes watches it again, so that a pad that reports all
// the time while it rests wakes it once a report, not once a sample. A device that never
// runs dry is read a bounded amount per sample and not watched either, so it cannot keep
// the clock from sleeping; and one that wakes the clock and then gives not even a record
// (its poll says readable, its read says EAGAIN, or it gives a byte at a time) is not
// watched for a tick, so that it wakes the program at most once a tick, however it lies.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "joydemo/facilities/devices.h"
#include "joydemo/facilities/wake_source.h"
#include "joydemo/linux/device_opening.h"
#include "joydemo/linux/event_device_ioctl.h"
#include "joydemo/linux/stick_source.h"

namespace joydemo {

class LinuxJoystick final : public Joystick, public WakeSource, public QuietWatchListener {
  public:
    static constexpr std::chrono::milliseconds reopen_interval = look_again_interval;
    static constexpr std::size_t records_per_sample = joydemo::records_per_sample;
    // How long a device that woke the clock for nothing is not watched, about one tick of
    // the system clock: it is still read at every sample meanwhile, as a flooding one is.
    static constexpr std::chrono::milliseconds fruitless_wake_pause{55};

    LinuxJoystick(std::string path, Clock& clock, OpenRule rule = OpenRule::any_device,
                  EventDeviceProbe& probe = kernel_event_probe());
    // Takes over a device already opened from `path` (by the search for a joystick).
    LinuxJoystick(std::string path, OpenedDevice opened, Clock& clock,
                  OpenRule rule = OpenRule::any_device,
                  EventDeviceProbe& probe = kernel_event_probe());

    JoystickState sample() override;
    std::chrono::nanoseconds unchanged_until() override;

    int wake_fd() const override {
        return source_ && watching_ && !woken_ && !paused_ ? source_->wake_fd() : -1;
    }
    // Leaves the reading to the next sample, and the device unwatched until then.
    void on_wake() override { woken_ = true; }
    void watched(bool quiet) override { watched_and_quiet_ = quiet; }

    // The node or file read now (or last), else the path it was given.
    const std::string& path() const { return source_ ? source_->path() : path_; }

  private:
    void open_source(OpenedDevice opened, bool writer_left);
    void open_path(bool writer_left);
    SourceRead read_source();

    std::string path_;
    Clock& clock_;
    OpenRule rule_;
    EventDeviceProbe& probe_;
    std::unique_ptr<StickSource> source_;
    std::chrono::nanoseconds next_open_attempt_{0};
    JoystickState state_;
    // Whether the last wait watched the device and found it quiet.
    bool watched_and_quiet_ = false;
    // News will come by a wake: the device was just opened, or lost, or away, or the
    // program sleeps until it changes. Not so after a read that found it there, in motion
    // (more records follow within a sample), quiet or stopped at the bound: the next sample
    // reads it.
    bool watching_ = false;
    // The last read took all there was (or lost the device), so that a wait that watches
    // it will say when more comes.
    bool ran_dry_ = false;
    // The device woke the clock since the last sample.
    bool woken_ = false;
    // A wake gave nothing: the device is not watched until `paused_until_`.
    bool paused_ = false;
    std::chrono::nanoseconds paused_until_{0};
};

}  // namespace joydemo
