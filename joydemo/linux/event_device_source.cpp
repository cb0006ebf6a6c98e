#include "joydemo/linux/event_device_source.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "joydemo/linux/input_nodes.h"

namespace joydemo {
namespace {

// udev makes a node first and gives it its group and mode (or the seat's access list)
// after, so a change of attributes may be what makes it readable; it makes its links
// under a temporary name and renames them into place.
constexpr std::uint32_t folder_changes = IN_CREATE | IN_ATTRIB | IN_MOVED_TO;

bool is_link(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// The folder of the node that `path` leads to, through a link too.
std::string node_folder_of(const std::string& path, bool link) {
    if (link) {
        const std::unique_ptr<char, void (*)(void*)> target(::realpath(path.c_str(), nullptr),
                                                            std::free);
        if (target) {
            return std::string(directory_of(target.get()));
        }
    }
    return std::string(directory_of(path));
}

// Takes in whole what the watch on `node_watch` (the node's folder) and `link_watch`
// (the naming link's, or -1) says.
FolderChanges take_changes(int watch, int node_watch, int link_watch) {
    FolderChanges changes;
    alignas(inotify_event) std::array<char, 4096> events{};
    for (;;) {
        const ssize_t count = ::read(watch, events.data(), events.size());
        if (count <= 0) {
            return changes;
        }
        changes.any = true;
        const auto end = static_cast<std::size_t>(count);
        for (std::size_t at = 0; at + sizeof(inotify_event) <= end;) {
            inotify_event event{};
            std::memcpy(&event, events.data() + at, sizeof event);
            const std::size_t name_at = at + sizeof event;
            at = name_at + event.len;
            if ((event.mask & IN_Q_OVERFLOW) != 0 || at > end) {
                // Names were lost: only a look at everything finds the device.
                changes.whole = true;
                continue;
            }
            if (event.wd == link_watch) {
                changes.named_path = true;
            }
            if (event.wd == node_watch && event.len > 0) {
                // The name is padded with NULs to its length.
                changes.names.emplace_back(events.data() + name_at);
            }
        }
    }
}

}  // namespace

EventDeviceSource::EventDeviceSource(std::string named, OpenedDevice opened,
                                     std::unique_ptr<EventDeviceQueries> queries,
                                     const EventDeviceFacts& facts, Clock& clock,
                                     EventDeviceProbe& probe, JoystickState& state)
    : named_(std::move(named)),
      named_by_link_(is_link(named_)),
      node_folder_(node_folder_of(named_, named_by_link_)),
      clock_(clock),
      probe_(probe) {
    take(named_, std::move(opened), std::move(queries), facts, state);
}

void EventDeviceSource::take(std::string node, OpenedDevice opened,
                             std::unique_ptr<EventDeviceQueries> queries,
                             const EventDeviceFacts& facts, JoystickState& state) {
    node_ = std::move(node);
    fd_ = std::move(opened.fd);
    device_ = opened.device;
    inode_ = opened.inode;
    queries_ = std::move(queries);
    identity_ = facts.identity;
    decoder_ = EvdevDecoder(facts.numbering, facts.ranges);
    decoder_.take_device_state(state, *queries_);
    watch_.reset();
    there_at_the_loss_.clear();
    retry_node_ = false;
    next_look_ = std::chrono::nanoseconds::max();
}

SourceRead EventDeviceSource::read(JoystickState& state) {
    if (fd_) {
        const SampleBytes bytes = read_one_sample(
            fd_.get(), EvdevDecoder::record_size, true,
            [&](std::string_view records) { return decoder_.feed(records, state, *queries_); });
        const SourceRead read =
            sample_read(bytes, SourceRead::Loss::followed, SourceRead::Loss::followed);
        if (read.loss != SourceRead::Loss::none) {
            // An I/O error may pass (a wireless pad out of reach for a moment, a driver that
            // stumbled): the node is not known to be gone, so it is tried again on the timer
            // like any other, rather than be passed over as the lost node lingering.
            unplugged(bytes.error == EIO);
        }
        return read;
    }
    SourceRead away;
    away.drained = true;
    const FolderChanges changes =
        watch_ ? take_changes(watch_.get(), node_watch_, link_watch_) : FolderChanges{};
    const std::chrono::nanoseconds now = clock_.now();
    const bool due = now >= next_look_;
    if (!changes.any && !due) {
        return away;
    }
    const bool watched = watch_folders() && !retry_node_;
    next_look_ = watched ? std::chrono::nanoseconds::max() : now + look_again_interval;
    // A change looks at the nodes it names alone, so that a folder of many nodes costs a
    // plug-in no more than a folder of one; the look that is due looks at them all.
    away.news =
        look_for_it(state, due || changes.whole ? every_candidate() : candidates_in(changes));
    away.drained = !away.news;
    return away;
}

void EventDeviceSource::unplugged(bool node_may_return) {
    queries_.reset();
    fd_.reset();
    retry_node_ = node_may_return;
    if (node_may_return) {
        device_ = 0;
        inode_ = 0;
    }
    decoder_.drop_partial();
    there_at_the_loss_.clear();
    const auto note = [&](const std::string& path) {
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0) {
            there_at_the_loss_.emplace_back(status.st_dev, status.st_ino);
        }
    };
    note(named_);
    for (const std::string& node :
         event_nodes_in_order(node_folder_, directory_names(node_folder_))) {
        note(node);
    }
    watch_.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    // The next read looks at once: the device may be back already.
    next_look_ = std::chrono::nanoseconds::min();
}

bool EventDeviceSource::watch_folders() {
    if (!watch_) {
        return false;
    }
    // Added again at every look: a folder of links that udev took away with its last link
    // and made anew is another folder to watch.
    node_watch_ = ::inotify_add_watch(watch_.get(), node_folder_.c_str(), folder_changes);
    if (named_by_link_) {
        const std::string link_folder(directory_of(named_));
        link_watch_ = ::inotify_add_watch(watch_.get(), link_folder.c_str(), folder_changes);
    }
    return node_watch_ >= 0 && (!named_by_link_ || link_watch_ >= 0);
}

bool EventDeviceSource::there_at_the_loss(dev_t device, ino_t inode) const {
    return std::ranges::find(there_at_the_loss_, std::pair{device, inode}) !=
           there_at_the_loss_.end();
}

std::vector<std::string> EventDeviceSource::every_candidate() const {
    std::vector<std::string> candidates{named_};
    for (std::string& node : event_nodes_in_order(node_folder_, directory_names(node_folder_))) {
        if (node != named_) {
            candidates.push_back(std::move(node));
        }
    }
    return candidates;
}

std::vector<std::string> EventDeviceSource::candidates_in(const FolderChanges& changes) const {
    std::vector<std::string> nodes = event_nodes_in_order(node_folder_, changes.names);
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    const bool named_changed =
        changes.named_path ||
        (directory_of(named_) == node_folder_ &&
         std::ranges::find(changes.names, base_name(named_)) != changes.names.end());
    std::vector<std::string> candidates;
    if (named_changed) {
        candidates.push_back(named_);
    }
    for (std::string& node : nodes) {
        if (node != named_) {
            candidates.push_back(std::move(node));
        }
    }
    return candidates;
}

bool EventDeviceSource::look_for_it(JoystickState& state,
                                    const std::vector<std::string>& candidates) {
    for (const std::string& candidate : candidates) {
        OpenedDevice opened = open_joystick_device(candidate, OpenRule::any_device, probe_);
        // The node of the device lost, should it linger, is not that device come back: a
        // device plugged in again gets a node of its own, even under the same name.
        if (!opened.fd || (opened.device == device_ && opened.inode == inode_)) {
            continue;
        }
        // The pad lost is looked for among event devices: what does not answer as one is
        // not it.
        std::unique_ptr<EventDeviceQueries> queries =
            probe_.event_device(candidate, opened.fd.get());
        if (!queries) {
            continue;
        }
        const EventDeviceFacts facts = describe_event_device(*queries);
        const bool came_since = !there_at_the_loss(opened.device, opened.inode);
        if (facts.kind != DeviceKind::joystick ||
            !same_device(identity_, facts.identity, came_since)) {
            continue;
        }
        take(candidate, std::move(opened), std::move(queries), facts, state);
        return true;
    }
    return false;
}

}  // namespace joydemo
