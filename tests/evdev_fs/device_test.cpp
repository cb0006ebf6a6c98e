// The test devices' ioctl answers, taken with the kernel's own command numbers: a reader
// tested against them must meet the byte counts and errors of a real evdev node.
#include "tests/evdev_fs/device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace evdev_fs {
namespace {

// Mixes decimal and hexadecimal numbers and spreads the keys over two lines, so that the parser's
// variants are used by each test that reads it. It has no uniq and no rel line: the tests below
// ask for these to see how something absent is answered.
constexpr const char* pad_description =
    "# a pad as the kernel's xpad driver shows it\n"
    "name Test Pad\n"
    "phys usb-0000:00:14.0-2/input0\n"
    "id 0x3 0x045e 0x028e 0x0110\n"
    "prop 0\n"
    "key 304 305\n"
    "key 0x13c\n"
    "abs 0 -32768 32767 16 128 0 0\n"
    "abs 1 -32768 32767 16 128 0 -5\n"
    "msc 4\n";

// Sends no input bytes, which suits the commands that just read. The length of the caller's buffer
// is part of the command.
IoctlAnswer ask(const Device& device, unsigned int command) {
    return answer_ioctl(device, command, {});
}

// A wrong size is reported as a failure, yet the copy stays within both buffers, and bytes that
// were not answered remain zero.
template <typename Value>
Value answered_value(const IoctlAnswer& answer) {
    Value value{};
    EXPECT_EQ(answer.out.size(), sizeof value);
    std::memcpy(&value, answer.out.data(), std::min(sizeof value, answer.out.size()));
    return value;
}

// A code beyond the end of the answer counts as not set, so a bitmap that was cut short needs no
// check at the call.
bool bit_set(const IoctlAnswer& answer, unsigned int code) {
    return code / 8 < answer.out.size() &&
           (std::to_integer<unsigned int>(answer.out[code / 8]) & (1U << (code % 8))) != 0;
}

TEST(EvdevDevice, AnswersIdentityAndVersion) {
    const Device pad = parse_device(pad_description);
    EXPECT_EQ(answered_value<int>(ask(pad, EVIOCGVERSION)), EV_VERSION);
    const auto id = answered_value<input_id>(ask(pad, EVIOCGID));
    EXPECT_EQ(id.bustype, BUS_USB);
    EXPECT_EQ(id.vendor, 0x045e);
    EXPECT_EQ(id.product, 0x028e);
    EXPECT_EQ(id.version, 0x0110);
}

// Strings count their terminating zero and are cut to the buffer without one; a string
// the description never gave is ENOENT, an empty one a lone zero.
TEST(EvdevDevice, AnswersStringsAsTheKernelCopiesThem) {
    const Device pad = parse_device(pad_description);
    const IoctlAnswer name = ask(pad, EVIOCGNAME(256));
    EXPECT_EQ(name.result, 9);
    // Reading up to the zero proves that it is there. The cut answer below has none, so its string
    // is built from the size.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.out.data())), "Test Pad");
    const IoctlAnswer cut = ask(pad, EVIOCGNAME(4));
    EXPECT_EQ(cut.result, 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cut.out.data()), cut.out.size()), "Test");
    EXPECT_EQ(ask(pad, EVIOCGUNIQ(256)).result, -ENOENT);
    // The bare keyword gives an empty string, whose answer is the one terminating byte.
    EXPECT_EQ(ask(parse_device("uniq\n"), EVIOCGUNIQ(256)).result, 1);
    // 25 characters and the zero.
    EXPECT_EQ(ask(pad, EVIOCGPHYS(256)).result, 26);
}

TEST(EvdevDevice, AnswersCapabilityBitmapsInWholeLongs) {
    const Device pad = parse_device(pad_description);
    EXPECT_EQ(ask(pad, EVIOCGBIT(0, 4)).result, 4);  // cut to the caller's length
    const IoctlAnswer types = ask(pad, EVIOCGBIT(0, 32));
    EXPECT_EQ(types.result, 8);  // one long holds every event type
    for (const int type : {EV_SYN, EV_KEY, EV_ABS, EV_MSC}) {
        EXPECT_TRUE(bit_set(types, static_cast<unsigned int>(type))) << type;
    }
    EXPECT_FALSE(bit_set(types, EV_REL));

    const IoctlAnswer keys = ask(pad, EVIOCGBIT(EV_KEY, 200));
    EXPECT_EQ(keys.result, 96);  // KEY_MAX's bits in longs, though more was asked for
    EXPECT_TRUE(bit_set(keys, BTN_SOUTH));
    EXPECT_TRUE(bit_set(keys, BTN_EAST));
    EXPECT_TRUE(bit_set(keys, BTN_MODE));
    // BTN_TRIGGER, 288, lies inside the 96 bytes but was not described, so this shows a clear bit
    // and not the end of the map.
    EXPECT_FALSE(bit_set(keys, BTN_TRIGGER));

    const IoctlAnswer axes = ask(pad, EVIOCGBIT(EV_ABS, 8));
    EXPECT_EQ(axes.result, 8);
    EXPECT_TRUE(bit_set(axes, ABS_X));
    EXPECT_TRUE(bit_set(axes, ABS_Y));
    EXPECT_FALSE(bit_set(axes, ABS_Z));
    // A type the pad lacks still answers a full long of zeros. EV_REP below, for which no map is
    // kept, is refused.
    EXPECT_EQ(ask(pad, EVIOCGBIT(EV_REL, 8)).out, std::vector<std::byte>(8));
    EXPECT_TRUE(bit_set(ask(pad, EVIOCGPROP(8)), INPUT_PROP_POINTER));
    EXPECT_EQ(ask(pad, EVIOCGBIT(EV_REP, 8)).result, -EINVAL);
}

TEST(EvdevDevice, AnswersAxesAndTheStateTheEventsLeft) {
    // Not const, as apply_event changes the state that the later ioctls report.
    Device pad = parse_device(pad_description);
    auto y = answered_value<input_absinfo>(ask(pad, EVIOCGABS(ABS_Y)));
    EXPECT_EQ(y.minimum, -32768);
    EXPECT_EQ(y.maximum, 32767);
    EXPECT_EQ(y.fuzz, 16);
    EXPECT_EQ(y.flat, 128);
    // The description's last value is the position before the first event; the 900 fed below
    // replaces it.
    EXPECT_EQ(y.value, -5);
    EXPECT_FALSE(bit_set(ask(pad, EVIOCGKEY(96)), BTN_SOUTH));

    apply_event(pad, input_event{.time = {}, .type = EV_ABS, .code = ABS_Y, .value = 900});
    apply_event(pad, input_event{.time = {}, .type = EV_KEY, .code = BTN_SOUTH, .value = 1});
    EXPECT_EQ(answered_value<input_absinfo>(ask(pad, EVIOCGABS(ABS_Y))).value, 900);
    EXPECT_TRUE(bit_set(ask(pad, EVIOCGKEY(96)), BTN_SOUTH));
    apply_event(pad, input_event{.time = {}, .type = EV_KEY, .code = BTN_SOUTH, .value = 0});
    EXPECT_FALSE(bit_set(ask(pad, EVIOCGKEY(96)), BTN_SOUTH));

    // The kernel holds no axis data for a device without absolute axes.
    EXPECT_EQ(ask(parse_device("name keys\nkey 30\n"), EVIOCGABS(ABS_X)).result, -EINVAL);
}

TEST(EvdevDevice, RefusesWhatEvdevRefuses) {
    const Device pad = parse_device(pad_description);
    EXPECT_EQ(ask(pad, EVIOCGREP).result, -EINVAL);
    EXPECT_EQ(ask(pad, _IOR('j', 0x01, int)).result, -EINVAL);  // the js interface's version
    // The flag is passed as an int in the input bytes, the form in which FUSE hands it on.
    int grab = 1;
    EXPECT_EQ(answer_ioctl(pad, EVIOCGRAB, std::as_bytes(std::span(&grab, 1))).result, 0);

    // The added line becomes a field of its own because pad_description ends with a newline.
    Device broken = parse_device(std::string(pad_description) + "ioctl_error ENOTTY\n");
    // One command from each stage of answer_ioctl: matched whole, matched without its size, and
    // matched by number. The set error must come before all three.
    for (const unsigned int command :
         {static_cast<unsigned int>(EVIOCGVERSION), EVIOCGNAME(256), EVIOCGBIT(0, 8)}) {
        EXPECT_EQ(ask(broken, command).result, -ENOTTY) << command;
    }
    // The number 5 and the name EIO stand for the same error.
    EXPECT_EQ(parse_device("ioctl_error 5\nopen_error EACCES\n").ioctl_error, EIO);
    EXPECT_EQ(parse_device("open_error EACCES\n").open_error, EACCES);
}

TEST(EvdevDevice, ReadsFloodPatternsAndAbsurdRanges) {
    // An axis whose minimum equals its maximum is taken as it stands, so a reader can be tested
    // against an empty range. The second flood line is a SYN_REPORT, which closes the packet begun
    // by the first.
    const Device device = parse_device("abs 0 10 10\nflood 3 0 100\nflood 0 0 0\n");
    // An ASSERT, since the lines below index into the vector.
    ASSERT_EQ(device.flood.size(), 2U);
    EXPECT_EQ(device.flood[0].type, EV_ABS);
    EXPECT_EQ(device.flood[0].value, 100);
    const auto x = answered_value<input_absinfo>(ask(device, EVIOCGABS(ABS_X)));
    EXPECT_EQ(x.minimum, 10);
    EXPECT_EQ(x.maximum, 10);
}

// The liars a reader must not spin on, and a node that fails a few reads and recovers:
// the count is the node's, so every read takes one off until none is left.
TEST(EvdevDevice, ReadsTheWaysADeviceLiesOrFails) {
    Device pad = parse_device(std::string(pad_description) + "read_errors EIO 2\n");
    EXPECT_FALSE(always_readable(pad));
    EXPECT_EQ(take_read_error(pad), EIO);
    EXPECT_EQ(take_read_error(pad), EIO);
    EXPECT_EQ(take_read_error(pad), 0);
    EXPECT_EQ(take_read_error(pad), 0);
    Device never = parse_device("read_errors 19 0\n");
    EXPECT_EQ(take_read_error(never), 0);

    EXPECT_TRUE(always_readable(parse_device("lie_readable\n")));
    EXPECT_TRUE(always_readable(parse_device("flood 0 0 0\n")));
    const Device dribbling = parse_device("dribble 23\n");
    EXPECT_EQ(dribbling.dribble, 23U);
    EXPECT_TRUE(always_readable(dribbling));
    EXPECT_EQ(parse_device("dribble 1\n").dribble, 1U);
}

TEST(EvdevDevice, NamesTheLineOfAFaultyDescription) {
    for (const char* text :
         {"name x\nkey 304 high\n", "name x\nabs 0 1\n", "name x\nkey 768\n",
          "name x\nshape round\n", "name x\nid 3 1 2\n", "name x\nabs 64 0 1\n",
          "name x\nioctl_error EWHATEVER\n",
          // A dribble of none would read as the end, one of a whole event or more would
          // hand out records.
          "name x\ndribble 0\n", "name x\ndribble 24\n", "name x\nlie_readable yes\n",
          "name x\nread_errors EIO\n", "name x\nread_errors EIO -1\n"}) {
        try {
            parse_device(text);
            ADD_FAILURE() << "taken: " << text;
        } catch (const std::invalid_argument& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with("line 2 ")) << error.what();
        }
    }
}

}  // namespace
}  // namespace evdev_fs
