/*
 * Checks which kind a device is given, when two identities count as one device, and how sysfs
 * bitmaps become code sets. The kind cases run through describe_event_device() on a fake device,
 * so the queries for capabilities, numbering and ranges are exercised along with the rule itself.
 * Many fakes satisfy more than one reason for refusal, so the expected kind also pins which reason
 * wins. The identity cases compare plain structs and the bitmap cases plain text; neither needs a
 * device.
 */
#include "joydemo/linux/device_classification.h"

#include <gtest/gtest.h>

#include <memory>

#include "joydemo/testing/fake_event_device.h"

namespace joydemo {
namespace {

using testing::codes;
using testing::FakeEventDevice;
using testing::FakeEventQueries;

// Goes through describe_event_device() rather than classify(), so that a device refusing its
// ioctls can be tested too: classify() takes capabilities already obtained.
DeviceKind kind_of(FakeEventDevice device) {
    FakeEventQueries queries(std::make_shared<FakeEventDevice>(std::move(device)));
    return describe_event_device(queries).kind;
}

// The device is taken by value, so a change never reaches another case. `change` is a plain
// function pointer, which only lambdas without captures convert to.
FakeEventDevice with(FakeEventDevice device, void (*change)(FakeEventDevice&)) {
    change(device);
    return device;
}

TEST(DeviceClassification, AJoystickByWhatItHasAndNothingElse) {
    struct Case {
        const char* device;
        FakeEventDevice capabilities;
        DeviceKind kind;
    };
    // The axis entries give the minimum and maximum as their second and third numbers.
    const Case cases[] = {
        {"a pad with +-32767", FakeEventDevice::pad(), DeviceKind::joystick},
        {"a stick of 0..255", FakeEventDevice::stick(), DeviceKind::joystick},
        // Pedals: nothing on them could confirm a calibration.
        {"X and Y and a throttle, no buttons",
         with(FakeEventDevice{},
              [](FakeEventDevice& d) {
                  // The throttle is a further stick axis, so this passes the test for stick
                  // controls and fails only for want of a button.
                  d.axes = {{ABS_X, {0, 0, 255, 0}},
                            {ABS_Y, {0, 0, 255, 0}},
                            {ABS_THROTTLE, {0, 0, 255, 0}}};
              }),
         DeviceKind::no_buttons},
        {"X and Y and a throttle, and a button of no joystick's range",
         with(FakeEventDevice{},
              [](FakeEventDevice& d) {
                  d.axes = {{ABS_X, {0, 0, 255, 0}},
                            {ABS_Y, {0, 0, 255, 0}},
                            {ABS_THROTTLE, {0, 0, 255, 0}}};
                  // BTN_0 is the same code as BTN_MISC, below BTN_JOYSTICK: it counts as a button
                  // but not as a joystick button. The throttle supplies the stick control, the
                  // button the means to confirm.
                  d.keys = codes({BTN_0});
              }),
         DeviceKind::joystick},
        {"X and Y and a happy trigger",
         with(FakeEventDevice{},
              [](FakeEventDevice& d) {
                  d.axes = {{ABS_X, {0, 0, 255, 0}}, {ABS_Y, {0, 0, 255, 0}}};
                  // One button meets both demands here: it is a joystick button, which replaces
                  // the further axis, and it is a button at all.
                  d.keys = codes({BTN_TRIGGER_HAPPY3});
              }),
         DeviceKind::joystick},
        // A keyboard whose volume knob and the like show as stray axes.
        {"a keyboard with stray axes",
         with(FakeEventDevice{},
              [](FakeEventDevice& d) {
                  // X and Y are present, so the refusal must come from keys without a joystick
                  // button; ABS_VOLUME is not among the stick axes.
                  d.keys = codes({KEY_ESC, KEY_A, KEY_VOLUMEUP});
                  d.axes = {{ABS_X, {0, 0, 255, 0}},
                            {ABS_Y, {0, 0, 255, 0}},
                            {ABS_VOLUME, {0, 0, 255, 0}}};
              }),
         DeviceKind::keyboard},
        {"a power button",
         with(FakeEventDevice{}, [](FakeEventDevice& d) { d.keys = codes({KEY_POWER}); }),
         DeviceKind::keyboard},
        {"an accelerometer",
         with(FakeEventDevice::pad(),
              [](FakeEventDevice& d) { d.properties = codes({INPUT_PROP_ACCELEROMETER}); }),
         DeviceKind::accelerometer},
        {"a mouse",
         with(FakeEventDevice{},
              [](FakeEventDevice& d) {
                  // Without absolute axes this would also fit no_x_and_y; the relative axes must
                  // be judged first for the report to say mouse.
                  d.relative = codes({REL_X, REL_Y, REL_WHEEL});
                  d.keys = codes({BTN_LEFT, BTN_RIGHT});
              }),
         DeviceKind::mouse},
        {"a touchpad",
         with(FakeEventDevice{},
              [](FakeEventDevice& d) {
                  d.properties = codes({INPUT_PROP_POINTER});
                  // BTN_TOUCH and the BTN_TOOL codes lie above BTN_THUMBR, so they are not taken
                  // for joystick buttons although they are above BTN_JOYSTICK.
                  d.keys = codes({BTN_LEFT, BTN_TOUCH, BTN_TOOL_FINGER, BTN_TOOL_DOUBLETAP});
                  d.axes = {{ABS_X, {0, 0, 1000, 0}},
                            {ABS_Y, {0, 0, 800, 0}},
                            {ABS_PRESSURE, {0, 0, 255, 0}}};
              }),
         DeviceKind::touchpad},
        {"a tablet's pen",
         with(FakeEventDevice{},
              [](FakeEventDevice& d) {
                  // No pointer property is set here: the tool button alone has to suffice.
                  d.keys = codes({BTN_TOOL_PEN, BTN_STYLUS});
                  d.axes = {{ABS_X, {0, 0, 1000, 0}},
                            {ABS_Y, {0, 0, 800, 0}},
                            {ABS_TILT_X, {0, -64, 63, 0}}};
              }),
         DeviceKind::touchpad},
        {"a wheel without X and Y",
         with(FakeEventDevice{},
              [](FakeEventDevice& d) {
                  // The wheel and the trigger are both stick controls, yet neither makes up for
                  // the missing X and Y.
                  d.axes = {{ABS_WHEEL, {0, 0, 1023, 0}}};
                  d.keys = codes({BTN_TRIGGER});
              }),
         DeviceKind::no_x_and_y},
        {"a lid switch", FakeEventDevice{}, DeviceKind::no_x_and_y},
        {"X and Y alone",
         with(FakeEventDevice{},
              [](FakeEventDevice& d) {
                  // There is no button either, so this pins that missing stick controls are
                  // reported ahead of missing buttons.
                  d.axes = {{ABS_X, {0, 0, 255, 0}}, {ABS_Y, {0, 0, 255, 0}}};
              }),
         DeviceKind::no_stick_controls},
        {"X running from 255 down to 0",
         with(FakeEventDevice::stick(),
              [](FakeEventDevice& d) {
                  d.axes[ABS_X] = {0, 255, 0, 0};
              }),
         DeviceKind::absurd_range},
        {"Y of a single value",
         with(FakeEventDevice::stick(),
              [](FakeEventDevice& d) {
                  // Minimum and maximum are both 7: an equal pair is refused like a reversed one,
                  // as the minimum must lie below the maximum.
                  d.axes[ABS_Y] = {7, 7, 7, 0};
              }),
         DeviceKind::absurd_range},
        {"a fourth axis reversed",
         with(FakeEventDevice::pad(),
              [](FakeEventDevice& d) {
                  d.axes[ABS_RY] = {0, 1, -1, 0};
              }),
         DeviceKind::absurd_range},
        {"a fifth axis reversed, not in use",
         with(FakeEventDevice::pad(),
              [](FakeEventDevice& d) {
                  // ABS_HAT0X has a higher code than the pad's first four axes, so it gets no game
                  // port number and its range is not judged.
                  d.axes[ABS_HAT0X] = {0, 1, -1, 0};
              }),
         DeviceKind::joystick},
        {"every ioctl failing",
         with(FakeEventDevice::pad(), [](FakeEventDevice& d) { d.refuse_everything = true; }),
         DeviceKind::unanswered},
        {"named, but not saying what it has",
         with(FakeEventDevice::pad(), [](FakeEventDevice& d) { d.refuse_capabilities = true; }),
         DeviceKind::unanswered},
    };
    for (const Case& c : cases) {
        // The name is streamed because the line number of a failure is the same for all the cases.
        EXPECT_EQ(kind_of(c.capabilities), c.kind) << c.device;
    }
}

TEST(DeviceClassification, DescribedWithItsIdentityAndTheRangesOfItsAxesInUse) {
    // The control character must come through in the identity unchanged; describing a device does
    // not clean its name for display.
    FakeEventDevice stick = FakeEventDevice::stick("Flight \x1b Stick");
    stick.uniq = "A1B2";
    FakeEventQueries queries(std::make_shared<FakeEventDevice>(stick));
    const EventDeviceFacts facts = describe_event_device(queries);
    EXPECT_EQ(facts.identity.name, "Flight \x1b Stick");
    EXPECT_EQ(facts.identity.id.vendor, 0x06a3);
    EXPECT_EQ(facts.identity.uniq, "A1B2");
    EXPECT_EQ(facts.identity.phys, "");
    EXPECT_EQ(facts.ranges[0].maximum, 255);
    // Numbering starts at BTN_JOYSTICK, the same code as BTN_TRIGGER, so the trigger is button 0
    // and the thumb button is 1.
    EXPECT_EQ(facts.numbering.button_code(1), BTN_THUMB);
}

TEST(DeviceIdentity, TheSameDeviceByNameIdAndSerialElsePlace) {
    // The serial number is empty, so comparisons with this pad fall back on the place unless the
    // device came since the loss.
    const DeviceIdentity pad{"Pad", {BUS_USB, 0x045e, 0x028e, 0x0110}, "usb-1/input0", ""};
    const auto changed = [&](void (*change)(DeviceIdentity&)) {
        DeviceIdentity seen = pad;
        change(seen);
        return seen;
    };
    EXPECT_TRUE(same_device(pad, pad));
    // The version may change with the firmware; the kernel's node number is no part of it.
    EXPECT_TRUE(same_device(pad, changed([](DeviceIdentity& d) { d.id.version = 0x0200; })));
    EXPECT_FALSE(same_device(pad, changed([](DeviceIdentity& d) { d.name = "Pad 2"; })));
    EXPECT_FALSE(same_device(pad, changed([](DeviceIdentity& d) { d.id.bus = BUS_BLUETOOTH; })));
    EXPECT_FALSE(same_device(pad, changed([](DeviceIdentity& d) { d.id.vendor = 1; })));
    EXPECT_FALSE(same_device(pad, changed([](DeviceIdentity& d) { d.id.product = 1; })));
    // Two pads of one make are told apart by where they are plugged in...
    EXPECT_FALSE(same_device(pad, changed([](DeviceIdentity& d) { d.phys = "usb-2/input0"; })));
    // ...or, where they have one, by their serial number wherever they are plugged in.
    DeviceIdentity serial = pad;
    serial.uniq = "00:11:22:33:44:55";
    DeviceIdentity elsewhere = serial;
    elsewhere.phys = "usb-3/input0";
    // The places differ, usb-1 against usb-3, and still the equal serial numbers decide.
    EXPECT_TRUE(same_device(serial, elsewhere));
    elsewhere.uniq = "00:11:22:33:44:56";
    EXPECT_FALSE(same_device(serial, elsewhere));
    // A device that gives no place is known by the rest.
    DeviceIdentity nowhere = pad;
    // Only the known side lacks a place here; one empty side is enough for the place not to be
    // compared.
    nowhere.phys.clear();
    EXPECT_TRUE(same_device(nowhere, pad));

    // One that came after the loss is the pad moved to another port; its model and serial
    // number must still be the pad's.
    const bool came_since = true;
    // The same change of port was refused above without `came_since`; the flag alone turns the
    // answer.
    EXPECT_TRUE(
        same_device(pad, changed([](DeviceIdentity& d) { d.phys = "usb-2/input0"; }), came_since));
    EXPECT_FALSE(
        same_device(pad, changed([](DeviceIdentity& d) { d.id.product = 1; }), came_since));
    // A new place is no obstacle once the device came since, so only the differing serial number
    // can cause this refusal.
    EXPECT_FALSE(same_device(serial, elsewhere, came_since));
}

TEST(SysfsBitmap, WordsInHexMostSignificantFirst) {
    // A pad's BTN_SOUTH to BTN_THUMBR (0x130 to 0x13e: word 4, bits 48 to 62) and Escape.
    const std::optional<CodeBits> keys = parse_sysfs_bitmap("7fff000000000000 0 0 0 2\n", 64);
    // Stops the test here on failure, since value() on an empty optional would throw.
    ASSERT_TRUE(keys);
    // Five words were given, so the first is word 4: its bit 48 is code 4 * 64 + 48 = 304, or
    // 0x130. The last word, 2, has bit 1 set, which is KEY_ESC. The closing newline must be
    // accepted.
    EXPECT_EQ(keys.value(), codes({KEY_ESC, 0x130, 0x131, 0x132, 0x133, 0x134, 0x135, 0x136, 0x137,
                                   0x138, 0x139, 0x13a, 0x13b, 0x13c, 0x13d, 0x13e}));
    EXPECT_EQ(parse_sysfs_bitmap("3", 64), codes({0, 1}));
    // The same text with words of 64 bits would name code 64, so the word size has to be that of
    // the kernel's words.
    EXPECT_EQ(parse_sysfs_bitmap("1 0", 32), codes({32}));
    // A set without codes is a valid answer and differs from the empty optional that the empty
    // text below gives.
    EXPECT_EQ(parse_sysfs_bitmap("0"), CodeBits{});
    EXPECT_FALSE(parse_sysfs_bitmap(""));
    EXPECT_FALSE(parse_sysfs_bitmap("12g"));
    // Exactly one blank may separate two words.
    EXPECT_FALSE(parse_sysfs_bitmap("1  0"));
    // 1ffff needs 17 bits, one more than the word has.
    EXPECT_FALSE(parse_sysfs_bitmap("1ffff", 16));                      // a word wider than a word
    // Twelve words follow the 1, so it stands for code 12 * 64 = 768, which is KEY_MAX + 1.
    EXPECT_FALSE(parse_sysfs_bitmap("1 0 0 0 0 0 0 0 0 0 0 0 0", 64));  // beyond every code
}

}  // namespace
}  // namespace joydemo
