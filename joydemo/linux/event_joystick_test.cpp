// The joystick read through event devices, where the search looks for it, and the pad
// followed when it is plugged in again: FIFOs and files in a temporary directory stand
// for the event nodes, their capabilities given by a fake probe.
#include "joydemo/linux/input_nodes.h"
#include "joydemo/linux/joystick_discovery.h"
#include "joydemo/linux/linux_joystick.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "joydemo/testing/fake_event_device.h"
#include "joydemo/testing/manual_clock.h"
#include "tests/support/temporary_directory.h"

namespace joydemo {
namespace {

using testing::codes;
using testing::FakeEventDevice;

using testing::input_event_record;

FakeEventDevice keyboard() {
    FakeEventDevice device;
    device.name = "AT Translated Set 2 keyboard";
    device.id = DeviceId{BUS_I8042, 0x0001, 0x0001, 0xab83};
    device.keys = codes({KEY_ESC, KEY_A, KEY_VOLUMEUP});
    device.axes = {{ABS_X, {0, 0, 255, 0}}, {ABS_Y, {0, 0, 255, 0}}};
    return device;
}

FakeEventDevice accelerometer() {
    FakeEventDevice device = FakeEventDevice::pad("Pad Motion Sensors");
    device.properties = codes({INPUT_PROP_ACCELEROMETER});
    return device;
}

FakeEventDevice mouse() {
    FakeEventDevice device;
    device.name = "Mouse";
    device.relative = codes({REL_X, REL_Y});
    device.keys = codes({BTN_LEFT});
    return device;
}

class EventNodes : public ::testing::Test {
  protected:
    void TearDown() override {
        for (const int fd : writers_) {
            close(fd);
        }
    }
    std::string in_directory(const std::string& name) const { return directory_.in(name); }
    // A FIFO as the node, with a writer that keeps it open; the writer's index.
    std::size_t plug_in(const std::string& name, FakeEventDevice device) {
        probe_.add(in_directory(name), std::move(device));
        EXPECT_EQ(mkfifo(in_directory(name).c_str(), 0600), 0);
        writers_.push_back(open(in_directory(name).c_str(), O_RDWR | O_NONBLOCK));
        EXPECT_GE(writers_.back(), 0);
        return writers_.size() - 1;
    }
    void unplug(std::size_t writer) {
        close(writers_.at(writer));
        writers_.at(writer) = -1;
    }
    void send(std::size_t writer, const std::string& bytes) {
        ASSERT_EQ(write(writers_.at(writer), bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    void make_file(const std::string& name) { std::ofstream(in_directory(name)).put('\0'); }
    static bool readable(int fd) {
        pollfd watched{fd, POLLIN, 0};
        return poll(&watched, 1, 5000) == 1;
    }

    test_support::TemporaryDirectory directory_;
    testing::FakeEventProbe probe_;
    testing::ManualClock clock_;
    std::vector<int> writers_;
};

TEST_F(EventNodes, APadReadsAsThroughTheJsInterfaceAndIsFollowedToItsNextNode) {
    FakeEventDevice pad = FakeEventDevice::pad();
    pad.axes[ABS_Y].value = 32767;
    pad.keys_down = codes({BTN_EAST});
    const std::size_t first = plug_in("event3", pad);
    LinuxJoystick joystick(in_directory("event3"), clock_, OpenRule::any_device, probe_);
    // What the device holds at the opening counts before any record.
    EXPECT_EQ(joystick.sample(),
              (JoystickState{{128, 255, 128, 128}, {false, true, false, false}}));

    send(first, input_event_record(EV_ABS, ABS_X, -32767) +
                    input_event_record(EV_KEY, BTN_SOUTH, 1) +
                    input_event_record(EV_SYN, SYN_REPORT, 0));
    joystick.on_wake();
    EXPECT_EQ(joystick.sample(), (JoystickState{{1, 255, 128, 128}, {true, true, false, false}}));

    // A second pad of the same make lies by, plugged in elsewhere.
    FakeEventDevice other = pad;
    other.phys = "usb-0000:00:14.0-3/input0";
    const std::size_t second = plug_in("event4", other);

    // Unplugged: buttons up, axes held, and nothing to look at on a timer.
    unplug(first);
    joystick.on_wake();
    EXPECT_EQ(joystick.sample(), (JoystickState{{1, 255, 128, 128}, {false, false, false, false}}));
    joystick.sample();
    EXPECT_EQ(joystick.unchanged_until(), std::chrono::nanoseconds::max());
    ASSERT_GE(joystick.wake_fd(), 0);
    // The pad lying by was there before the loss, so it is not the one...
    EXPECT_EQ(joystick.path(), in_directory("event3"));
    send(second, input_event_record(EV_KEY, BTN_SOUTH, 1));
    EXPECT_FALSE(joystick.sample().buttons[0]);
    // ...nor is a node that does not answer as an event device.
    make_file("event5");
    ASSERT_EQ(chmod(in_directory("event5").c_str(), 0600), 0);
    ASSERT_TRUE(readable(joystick.wake_fd()));
    joystick.on_wake();
    joystick.sample();
    EXPECT_EQ(joystick.path(), in_directory("event3"));
    EXPECT_EQ(joystick.unchanged_until(), std::chrono::nanoseconds::max());

    // The pad lost, plugged into yet another port, is taken up at its new node.
    pad.axes[ABS_X].value = 32767;
    pad.keys_down = CodeBits{};
    pad.phys = "usb-0000:00:14.0-4/input0";
    const std::size_t again = plug_in("event11", pad);
    ASSERT_TRUE(readable(joystick.wake_fd()));
    joystick.on_wake();
    EXPECT_EQ(joystick.sample(),
              (JoystickState{{255, 255, 128, 128}, {false, false, false, false}}));
    EXPECT_EQ(joystick.path(), in_directory("event11"));
    send(again, input_event_record(EV_KEY, BTN_EAST, 1));
    joystick.on_wake();
    EXPECT_TRUE(joystick.sample().buttons[1]);
}

TEST_F(EventNodes, APlugInIsLookedAtByItsNameAloneHoweverManyNodesThereAre) {
    // A folder of many nodes that are no joystick, as a machine with many input devices
    // (or a test of a thousand) has: a plug-in costs the look at its own node.
    constexpr int other_nodes = 200;
    for (int number = 0; number < other_nodes; ++number) {
        plug_in("event" + std::to_string(number), keyboard());
    }
    const std::size_t pad_writer = plug_in("event500", FakeEventDevice::pad());
    LinuxJoystick joystick(in_directory("event500"), clock_, OpenRule::any_device, probe_);
    unplug(pad_writer);
    joystick.on_wake();
    joystick.sample();  // the loss, and the look at everything once right after it
    joystick.sample();
    ASSERT_GE(joystick.wake_fd(), 0);

    const std::size_t before = probe_.questions();
    FakeEventDevice pad = FakeEventDevice::pad();
    pad.axes[ABS_X].value = 32767;
    plug_in("event501", pad);
    ASSERT_TRUE(readable(joystick.wake_fd()));
    joystick.on_wake();
    EXPECT_EQ(joystick.sample().axes[0], 255);
    EXPECT_EQ(joystick.path(), in_directory("event501"));
    EXPECT_EQ(probe_.questions() - before, 1u) << "every node looked at for one plug-in";
}

TEST_F(EventNodes, AFloodIsReadABoundedNumberOfRecordsASample) {
    const std::size_t writer = plug_in("event0", FakeEventDevice::pad());
    LinuxJoystick joystick(in_directory("event0"), clock_, OpenRule::any_device, probe_);
    std::string flood;
    for (std::size_t count = 0; count < LinuxJoystick::records_per_sample + 40; ++count) {
        flood += input_event_record(EV_ABS, ABS_X,
                                    count < LinuxJoystick::records_per_sample ? -32767 : 32767);
    }
    send(writer, flood);
    EXPECT_EQ(joystick.sample().axes[0], 1);
    EXPECT_EQ(joystick.wake_fd(), -1);  // not watched until the next sample
    EXPECT_EQ(joystick.unchanged_until(), std::chrono::nanoseconds::min());
    EXPECT_EQ(joystick.sample().axes[0], 255);
    EXPECT_EQ(joystick.wake_fd(), -1);  // in motion: read at the next sample too
    joystick.sample();
    EXPECT_EQ(joystick.unchanged_until(), std::chrono::nanoseconds::max());
    EXPECT_GE(joystick.wake_fd(), 0);  // watched by a program that sleeps until it moves
}

TEST_F(EventNodes, AnEventDeviceThatIsNoJoystickIsNotReadEvenWhenNamed) {
    plug_in("event0", keyboard());
    LinuxJoystick joystick(in_directory("event0"), clock_, OpenRule::any_device, probe_);
    EXPECT_EQ(joystick.wake_fd(), -1);
    EXPECT_EQ(joystick.sample(), JoystickState{});
}

TEST(EventNodeOrder, EventNodesOnlyInNumberOrder) {
    EXPECT_EQ(
        event_nodes_in_order("/dev/input", {"js0", "event10", "event9", "event1", "mice", "event",
                                            "event01", "eventx", "by-id", "event2", ".", ".."}),
        (std::vector<std::string>{"/dev/input/event1", "/dev/input/event2", "/dev/input/event9",
                                  "/dev/input/event10"}));
}

TEST_F(EventNodes, TheFirstJoystickAmongTheEventDevicesIsTaken) {
    // Regular files of the user's own, as a filesystem that answers the ioctls serves them.
    const std::vector<std::pair<std::string, FakeEventDevice>> devices = {
        {"event10", FakeEventDevice::stick()}, {"event0", keyboard()},
        {"event1", accelerometer()},           {"event2", mouse()},
        {"event3", FakeEventDevice::pad()},
    };
    for (const auto& [name, device] : devices) {
        make_file(name);
        probe_.add(in_directory(name), device);
    }
    const JoystickPlaces places = joystick_places(nullptr, nullptr, getuid(), directory_.string());
    FoundJoystick found = find_joystick(places, SearchOptions{&probe_, "", false});
    EXPECT_EQ(found.path, in_directory("event3"));
    EXPECT_TRUE(found.device.fd);
    ASSERT_EQ(found.tried.size(), 4u);
    const DeviceKind kinds[] = {DeviceKind::keyboard, DeviceKind::accelerometer, DeviceKind::mouse,
                                DeviceKind::joystick};
    for (std::size_t index = 0; index < found.tried.size(); ++index) {
        ASSERT_TRUE(found.tried[index].seen);
        EXPECT_EQ(found.tried[index].seen.value().kind, kinds[index]) << index;
        EXPECT_TRUE(found.tried[index].event_device);
    }
    EXPECT_EQ(found.tried[0].seen.value().identity.name, "AT Translated Set 2 keyboard");
    EXPECT_EQ(found.tried[0].problem, OpenProblem::no_joystick_device);

    // Looking at all, as --list does: the stick after it too, then the js nodes and the
    // FIFO, with the pad still the one taken.
    found = find_joystick(places, SearchOptions{&probe_, "", true});
    EXPECT_EQ(found.path, in_directory("event3"));
    ASSERT_EQ(found.tried.size(), 5u + joystick_device_count + 1);
    EXPECT_EQ(found.tried[4].path, in_directory("event10"));
    EXPECT_EQ(found.tried[4].problem, OpenProblem::none);
}

TEST_F(EventNodes, AFileThatAnswersTheIoctlsIsTakenInTheModeOfTheKernelsNodes) {
    // root:input 0660, as the kernel's nodes are: a file of js records in that mode is
    // refused, since the group's writers would move the stick, but a file that answers
    // the ioctls is its filesystem's to fill, as a node is the kernel's. An event node
    // that does not answer (event0) is no joystick, whatever it holds.
    for (const auto& [name, mode] :
         {std::pair{"event0", mode_t{0600}}, {"event1", mode_t{0660}}, {"records", mode_t{0660}}}) {
        make_file(name);
        ASSERT_EQ(chmod(in_directory(name).c_str(), mode), 0);
    }
    probe_.add(in_directory("event1"), FakeEventDevice::pad());
    EXPECT_EQ(open_joystick_device(in_directory("records"), OpenRule::any_device, probe_).problem,
              OpenProblem::writable_by_others);
    EXPECT_EQ(open_joystick_device(in_directory("event1"), OpenRule::own_fifo, probe_).problem,
              OpenProblem::not_a_fifo);

    const JoystickPlaces places = joystick_places(nullptr, nullptr, getuid(), directory_.string());
    const FoundJoystick found = find_joystick(places, SearchOptions{&probe_, "", false});
    EXPECT_EQ(found.path, in_directory("event1"));
    ASSERT_TRUE(found.device.fd);
    ASSERT_EQ(found.tried.size(), 2u);
    EXPECT_EQ(found.tried[0].problem, OpenProblem::no_joystick_device);
    ASSERT_TRUE(found.tried[0].seen);
    EXPECT_EQ(found.tried[0].seen.value().kind, DeviceKind::unanswered);
    // Opened by its path, as when named or plugged in again.
    LinuxJoystick joystick(in_directory("event1"), clock_, OpenRule::any_device, probe_);
    EXPECT_EQ(joystick.sample().axes[0], 128);
    joystick.unchanged_until();
    EXPECT_GE(joystick.wake_fd(), 0);
}

TEST_F(EventNodes, JsNodesOfDevicesKnownAsNoJoystickAreLeftOut) {
    // The event devices: a keyboard, and a pad's node that cannot be read (a directory
    // here, which fails for root as well).
    make_file("event0");
    probe_.add(in_directory("event0"), keyboard());
    ASSERT_EQ(mkdir(in_directory("event5").c_str(), 0700), 0);
    // Its js nodes: js0 the keyboard's, js1 the pad's, which sysfs shows.
    make_file("js0");
    make_file("js1");
    const std::string sysfs = in_directory("sys");
    const auto attribute = [&](const std::string& path, const std::string& text) {
        const std::string full = sysfs + "/class/input/" + path;
        std::filesystem::create_directories(full.substr(0, full.rfind('/')));
        std::ofstream(full) << text << '\n';
    };
    attribute("js0/device/name", "AT Translated Set 2 keyboard");
    attribute("js0/device/event0/dev", "13:64");
    attribute("js1/device/name", "Pad");
    attribute("js1/device/id/vendor", "045e");
    attribute("js1/device/event5/dev", "13:69");
    attribute("js1/device/capabilities/ev", "b");
    attribute("js1/device/capabilities/key", "7fff000000000000 0 0 0 0");
    attribute("js1/device/capabilities/abs", "3003f");
    attribute("js1/device/capabilities/rel", "0");
    const JoystickPlaces places = joystick_places(nullptr, nullptr, getuid(), directory_.string());
    const FoundJoystick found = find_joystick(places, SearchOptions{&probe_, sysfs, false});
    EXPECT_EQ(found.path, in_directory("js1"));
    EXPECT_TRUE(found.device.fd);
    ASSERT_EQ(found.tried.size(), 4u);
    EXPECT_EQ(found.tried[1].problem, OpenProblem::not_a_joystick);
    EXPECT_TRUE(found.tried[1].event_device);
    EXPECT_EQ(found.tried[2].path, in_directory("js0"));
    EXPECT_EQ(found.tried[2].problem, OpenProblem::no_joystick_device);
    ASSERT_TRUE(found.tried[2].seen);
    EXPECT_EQ(found.tried[2].seen.value().kind, DeviceKind::keyboard);
    ASSERT_TRUE(found.tried[3].seen);
    EXPECT_EQ(found.tried[3].seen.value().identity.id.vendor, 0x045e);
    EXPECT_EQ(found.tried[3].seen.value().kind, DeviceKind::joystick);
}

}  // namespace
}  // namespace joydemo
