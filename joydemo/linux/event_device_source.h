// An event device (/dev/input/eventN, or a file that answers the same ioctls): its
// records read as the js interface would give them (evdev_decoder.h), and the state asked
// again after the kernel dropped records.
//
// Unplugged, it is followed: the folder of its node is watched (inotify), and so is the
// folder of the path it was named by where that is a symbolic link (udev's by-id and
// by-path names, made anew at every plug-in). At every change there the named path is
// opened afresh where its folder changed, and the event nodes that the change names, in
// number order, and the first that is this device again is taken up, whatever its
// number: a device of the
// same name, bus, vendor and product, and of the same serial number where it has one,
// that came after the loss, in any port; or, one that was there already when it was
// lost, only where it sat (its phys), so that a second pad of the same model lying by
// is not taken for it. Nothing is looked at on a timer meanwhile, so a program waiting
// for it sleeps; only a folder that cannot be watched is looked at every
// `look_again_interval`.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "common/unique_fd.h"
#include "joydemo/linux/device_classification.h"
#include "joydemo/linux/evdev_decoder.h"
#include "joydemo/linux/stick_source.h"

namespace joydemo {

// What a watch on the folders said since it was last read.
struct FolderChanges {
    bool any = false;
    // Names were lost (the watch's queue ran over): only a look at everything will do.
    bool whole = false;
    // The folder of the naming link changed.
    bool named_path = false;
    // The names that changed in the node's folder.
    std::vector<std::string> names;
};

class EventDeviceSource final : public StickSource {
  public:
    // `opened` from `named` answered as `queries` and is the joystick `facts` describe;
    // its state is taken into `state`.
    EventDeviceSource(std::string named, OpenedDevice opened,
                      std::unique_ptr<EventDeviceQueries> queries, const EventDeviceFacts& facts,
                      Clock& clock, EventDeviceProbe& probe, JoystickState& state);

    const std::string& path() const override { return node_; }
    int wake_fd() const override { return fd_ ? fd_.get() : watch_.get(); }
    SourceRead read(JoystickState& state) override;
    std::chrono::nanoseconds next_look() const override {
        return fd_ ? std::chrono::nanoseconds::max() : next_look_;
    }

  private:
    void take(std::string node, OpenedDevice opened, std::unique_ptr<EventDeviceQueries> queries,
              const EventDeviceFacts& facts, JoystickState& state);
    // `node_may_return`: the node read may give the device again (a read failed with EIO).
    void unplugged(bool node_may_return);
    // Watches the folders; false where one of them could not be watched.
    bool watch_folders();
    // The named path, then every event node of the node's folder in number order.
    std::vector<std::string> every_candidate() const;
    // Of those, the ones `changes` names.
    std::vector<std::string> candidates_in(const FolderChanges& changes) const;
    // Takes up the device where it is among `candidates`; false where it is not.
    bool look_for_it(JoystickState& state, const std::vector<std::string>& candidates);
    bool there_at_the_loss(dev_t device, ino_t inode) const;

    std::string named_;
    bool named_by_link_ = false;
    // The node read now, or the one read last while the device is away, and its folder.
    std::string node_;
    std::string node_folder_;
    Clock& clock_;
    EventDeviceProbe& probe_;
    suite::UniqueFd fd_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::unique_ptr<EventDeviceQueries> queries_;
    DeviceIdentity identity_;
    EvdevDecoder decoder_;
    // While it is away: the watch on the folders, the nodes there when it went, and when
    // to look without a change seen (min: at the next read).
    suite::UniqueFd watch_;
    int node_watch_ = -1;
    int link_watch_ = -1;
    std::vector<std::pair<dev_t, ino_t>> there_at_the_loss_;
    // The node lost is looked at again on the timer, however the folders are watched.
    bool retry_node_ = false;
    std::chrono::nanoseconds next_look_ = std::chrono::nanoseconds::max();
};

}  // namespace joydemo
