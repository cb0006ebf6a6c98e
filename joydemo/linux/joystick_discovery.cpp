/*
 * Searches for a joystick by opening candidate paths in turn and judging what opened.
 * joystick_places builds the candidates, and find_joystick walks them: event nodes, then other
 * devices, then the FIFO. What open_and_judge finds goes to record, which keeps the first joystick
 * and tells the walk whether to stop. The order matters, as input_device_behind reuses for a js
 * node what its event node answered earlier in the same search, and asks sysfs otherwise.
 */
#include "joydemo/linux/joystick_discovery.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string_view>
#include <utility>

#include <dirent.h>
#include <unistd.h>

#include "common/joypad_fifo_path.h"
#include "joydemo/linux/input_nodes.h"

namespace joydemo {
namespace {

constexpr std::string_view js_prefix = "js";

// A sysfs attribute's text without its line end; empty when it cannot be read.
std::optional<std::string> read_attribute(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file puts nothing in and so sets the failbit of `text`, which does no harm: the
    // result is an empty string, distinct from the nullopt of a file that did not open.
    text << file.rdbuf();
    std::string result = text.str();
    while (!result.empty() && result.back() == '\n') {
        result.pop_back();
    }
    return result;
}

// What a folder of event devices gives when it gives none.
OpenProblem event_directory_problem(const std::string& directory) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(directory.c_str()), ::closedir);
    // errno is still the one opendir left, as nothing runs in between. A folder that opens is not
    // searched again here; the caller has already found it without event nodes.
    return listing ? OpenProblem::no_event_devices : problem_of_error(errno);
}

// Reads hex digits without a 0x prefix: "00ff" gives 255. A missing file, text that does not start
// with a hex digit or a number beyond 16 bits gives 0, since from_chars leaves the value alone on
// an error.
std::uint16_t hex_attribute(const std::string& path) {
    const std::string text = read_attribute(path).value_or("");
    std::uint16_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return value;
}

}  // namespace

JoystickPlaces joystick_places(const char* named, const char* xdg_runtime_dir, uid_t uid,
                               const std::string& device_directory) {
    JoystickPlaces places;
    // An empty name counts as none. With a name the other fields stay empty, so find_joystick
    // passes over its event node and FIFO steps.
    if (named != nullptr && *named != '\0') {
        places.devices.emplace_back(named);
        return places;
    }
    places.event_directory = device_directory;
    places.event_devices =
        event_nodes_in_order(device_directory, directory_names(device_directory));
    for (int number = 0; number < joystick_device_count; ++number) {
        places.devices.push_back(device_directory + "/js" + std::to_string(number));
    }
    places.joypad_fifo = suite::default_joypad_fifo_path(xdg_runtime_dir, uid);
    return places;
}

// The name attribute decides whether there is a device at all. The others may be missing: ids
// become 0, phys and uniq empty.
std::optional<SeenDevice> sysfs_input_device(const std::string& sysfs_root,
                                             const std::string& name) {
    const std::string device = sysfs_root + "/class/input/" + name + "/device/";
    std::optional<std::string> device_name = read_attribute(device + "name");
    if (!device_name) {
        return std::nullopt;
    }
    SeenDevice seen;
    seen.identity.name = std::move(*device_name);
    seen.identity.id =
        DeviceId{hex_attribute(device + "id/bustype"), hex_attribute(device + "id/vendor"),
                 hex_attribute(device + "id/product"), hex_attribute(device + "id/version")};
    seen.identity.phys = read_attribute(device + "phys").value_or("");
    seen.identity.uniq = read_attribute(device + "uniq").value_or("");
    const auto bitmap = [&](const std::string& attribute) {
        return parse_sysfs_bitmap(read_attribute(device + attribute).value_or(""));
    };
    const std::optional<CodeBits> events = bitmap("capabilities/ev");
    const std::optional<CodeBits> keys = bitmap("capabilities/key");
    const std::optional<CodeBits> absolute = bitmap("capabilities/abs");
    const std::optional<CodeBits> relative = bitmap("capabilities/rel");
    // Unless all four bitmaps are there the kind stays unanswered, and find_joystick then opens
    // the node instead of leaving it out on partial knowledge. Properties may be missing and count
    // as no bits.
    if (events && keys && absolute && relative) {
        // The ranges are the event device's to tell; sysfs judges only what it has.
        seen.kind = classify(Capabilities{*events, *keys, *absolute, *relative,
                                          bitmap("properties").value_or(CodeBits{})},
                             {});
    }
    return seen;
}

std::string sysfs_event_sibling(const std::string& sysfs_root, const std::string& name) {
    std::vector<std::string> names =
        directory_names(sysfs_root + "/class/input/" + name + "/device");
    const std::vector<std::string> events = event_nodes_in_order("", std::move(names));
    // The empty directory above makes the paths "/event5", so substr(1) takes the slash off again.
    // With several event nodes the lowest number is taken.
    return events.empty() ? std::string{} : events.front().substr(1);
}

namespace {

// A place opened and judged: what the report says of it, and what opened.
struct JudgedPlace {
    PlaceTried place;
    OpenedDevice opened;
};

// Opens `path` and judges what opened: an event device is a joystick only by what it
// has, and an event node that does not answer as one is none.
JudgedPlace open_and_judge(const std::string& path, OpenRule rule, bool event_node,
                           std::optional<SeenDevice> behind, EventDeviceProbe& probe) {
    JudgedPlace judged{PlaceTried{path, OpenProblem::none, 0, std::move(behind), event_node},
                       open_joystick_device(path, rule, probe)};
    PlaceTried& place = judged.place;
    place.problem = judged.opened.problem;
    place.type = judged.opened.type;
    // Nothing opened: the problem of the open stands, and `seen` keeps what the caller knew of the
    // device behind.
    if (!judged.opened.fd) {
        return judged;
    }
    // Asked of whatever opened, not just of event nodes, so a device named by the user is held to
    // the same test if it answers as an event device. Its own answer then replaces what sysfs
    // told.
    if (const std::unique_ptr<EventDeviceQueries> queries =
            probe.event_device(path, judged.opened.fd.get())) {
        const EventDeviceFacts facts = describe_event_device(*queries);
        place.event_device = true;
        place.seen = SeenDevice{facts.identity, facts.kind};
        if (facts.kind != DeviceKind::joystick) {
            place.problem = OpenProblem::no_joystick_device;
        }
    } else if (event_node) {
        // Read as js records it would give nothing and keep the joystick after it from
        // being found.
        place.seen = SeenDevice{{}, DeviceKind::unanswered};
        place.problem = OpenProblem::no_joystick_device;
    }
    return judged;
}

// Records the place in `found`, the first joystick as the one taken; true where the
// search ends there.
bool record(FoundJoystick& found, JudgedPlace judged, OpenRule rule, bool look_at_all) {
    // An open descriptor is not enough: open_and_judge leaves it set on a device it turned down
    // and says so only in `problem`.
    const bool joystick = judged.opened.fd && judged.place.problem == OpenProblem::none;
    const bool first = joystick && !found.device.fd;
    if (first) {
        // Copied, as the place itself still moves into `tried` with its path below.
        found.path = judged.place.path;
        found.device = std::move(judged.opened);
        found.rule = rule;
    }
    found.tried.push_back(std::move(judged.place));
    // With look_at_all the walk goes on, and further joysticks are listed in `tried` without
    // replacing the first.
    return found.device.fd && !look_at_all;
}

// The input device behind the js node at `path`, where it is known: by what its event
// device answered earlier in this search (`tried`), else by the capabilities sysfs shows.
std::optional<SeenDevice> input_device_behind(const std::string& path,
                                              const std::vector<PlaceTried>& tried,
                                              const std::string& sysfs_root) {
    const std::string name(base_name(path));
    // Only a name such as js0 is looked up. A named path that ends otherwise gives nothing here
    // and is simply opened.
    if (sysfs_root.empty() || !node_number(name, js_prefix)) {
        return std::nullopt;
    }
    const std::string sibling = sysfs_event_sibling(sysfs_root, name);
    const std::string sibling_path = std::string(directory_of(path)) + "/" + sibling;
    // For /dev/input/js0 with the sibling event5 this looks for /dev/input/event5 among the places
    // tried. The paths are compared as text, so both must spell the folder alike. An event node
    // that did not open has no `seen`, and sysfs is asked instead.
    const auto looked_at = std::ranges::find_if(tried, [&](const PlaceTried& place) {
        return !sibling.empty() && place.path == sibling_path && place.seen;
    });
    return looked_at != tried.end() ? looked_at->seen : sysfs_input_device(sysfs_root, name);
}

}  // namespace

FoundJoystick find_joystick(const JoystickPlaces& places, const SearchOptions& options) {
    FoundJoystick found;
    EventDeviceProbe& probe = *options.probe;
    if (places.event_devices.empty() && !places.event_directory.empty() && options.look_at_all) {
        found.tried.emplace_back(places.event_directory,
                                 event_directory_problem(places.event_directory));
    }
    for (const std::string& path : places.event_devices) {
        if (record(found, open_and_judge(path, OpenRule::any_device, true, std::nullopt, probe),
                   OpenRule::any_device, options.look_at_all)) {
            return found;
        }
    }
    for (const std::string& path : places.devices) {
        std::optional<SeenDevice> behind =
            input_device_behind(path, found.tried, options.sysfs_root);
        // Left out unopened only when the device is known to be something else. With nothing
        // known, or a kind of unanswered, the node is still opened, so a missing sysfs cannot hide
        // a stick.
        if (behind && behind->kind != DeviceKind::joystick &&
            behind->kind != DeviceKind::unanswered) {
            found.tried.emplace_back(path, OpenProblem::no_joystick_device, 0, std::move(behind));
            continue;
        }
        if (record(found,
                   open_and_judge(path, OpenRule::any_device, false, std::move(behind), probe),
                   OpenRule::any_device, options.look_at_all)) {
            return found;
        }
    }
    if (!places.joypad_fifo.empty() &&
        record(found,
               open_and_judge(places.joypad_fifo, OpenRule::own_fifo, false, std::nullopt, probe),
               OpenRule::own_fifo, options.look_at_all)) {
        return found;
    }
    // With no device named this is js0 of the device folder, whether or not it exists.
    if (!found.device.fd && !places.devices.empty()) {
        found.path = places.devices.front();
    }
    return found;
}

}  // namespace joydemo
