#include "joydemo/linux/linux_joystick.h"

#include <algorithm>
#include <utility>

namespace joydemo {

LinuxJoystick::LinuxJoystick(std::string path, Clock& clock, OpenRule rule, EventDeviceProbe& probe)
    : path_(std::move(path)), clock_(clock), rule_(rule), probe_(probe) {
    open_path(false);
}

LinuxJoystick::LinuxJoystick(std::string path, OpenedDevice opened, Clock& clock, OpenRule rule,
                             EventDeviceProbe& probe)
    : path_(std::move(path)), clock_(clock), rule_(rule), probe_(probe) {
    next_open_attempt_ = clock_.now() + reopen_interval;
    open_source(std::move(opened), false);
}

void LinuxJoystick::open_source(OpenedDevice opened, bool writer_left) {
    if (opened.fd) {
        watching_ = true;
        source_ =
            open_stick_source(path_, rule_, std::move(opened), clock_, probe_, state_, writer_left);
    }
}

void LinuxJoystick::open_path(bool writer_left) {
    next_open_attempt_ = clock_.now() + reopen_interval;
    open_source(open_joystick_device(path_, rule_, probe_), writer_left);
}

SourceRead LinuxJoystick::read_source() {
    SourceRead read = source_->read(state_);
    for (bool reopened = false;; reopened = true) {
        if (read.loss == SourceRead::Loss::none) {
            return read;
        }
        // Lost: a stick pulled out, whose buttons read up and whose axes keep their
        // readings until it is back.
        state_.buttons.fill(false);
        if (read.loss == SourceRead::Loss::followed) {
            return read;
        }
        source_.reset();
        if (read.loss == SourceRead::Loss::reopen_later) {
            next_open_attempt_ = clock_.now() + reopen_interval;
            return read;
        }
        open_path(true);
        // Read once more, at most: the new FIFO at the path may hold records already.
        if (!source_ || reopened) {
            return read;
        }
        read = source_->read(state_);
    }
}

JoystickState LinuxJoystick::sample() {
    if (paused_ && clock_.now() >= paused_until_) {
        paused_ = false;
    }
    if (!source_ && clock_.now() >= next_open_attempt_) {
        open_path(false);
    }
    if (source_) {
        const std::chrono::nanoseconds next_look = source_->next_look();
        if (!watched_and_quiet_ || wake_fd() < 0 ||
            (next_look != std::chrono::nanoseconds::max() && clock_.now() >= next_look)) {
            const SourceRead read = read_source();
            ran_dry_ = read.drained || read.loss != SourceRead::Loss::none;
            // A device that is there and quiet is not watched either: a program in motion
            // reads it at the next sample point, which costs one read, where a watch costs a
            // poll of it before the wait and another once the wait times out (a dear round
            // trip where a filesystem serves the node). A program that goes to sleep until
            // the stick changes watches it again (unchanged_until). A device lost or away is
            // watched for its return.
            watching_ = ran_dry_ && !read.news && !read.fruitless;
            if (woken_ && read.fruitless && read.loss == SourceRead::Loss::none) {
                paused_ = true;
                paused_until_ = clock_.now() + fruitless_wake_pause;
            }
        }
    }
    woken_ = false;
    watched_and_quiet_ = false;
    return state_;
}

std::chrono::nanoseconds LinuxJoystick::unchanged_until() {
    // Woken and not read yet, or unread records left over, nothing would say when it
    // changes. A device that ran dry after records is watched from here on: the program
    // asks because it is about to sleep until the stick changes, and a pad that reports
    // all the time while it rests must wake it once a report, not once a sample.
    if (!source_) {
        return next_open_attempt_;
    }
    if (woken_ || (!watching_ && !ran_dry_)) {
        return std::chrono::nanoseconds::min();
    }
    watching_ = true;
    return paused_ ? std::min(paused_until_, source_->next_look()) : source_->next_look();
}

}  // namespace joydemo
