// Real input devices, as /proc/bus/input/devices shows their capability bitmaps, through
// the same parse and rule the search applies to sysfs: whatever a machine really has
// plugged in must come out as the kind it is. Each entry says where its description comes
// from; "reconstructed" marks bitmaps put together from a driver's source or an evtest
// listing rather than copied from a dump. The codes the kernel calls types, keys, axes
// and properties are the same in sysfs and in /proc; a line /proc leaves out is a "0"
// in sysfs, and a kernel before 3.7 has no properties at all.
#include <gtest/gtest.h>

#include <optional>

#include "joydemo/linux/device_classification.h"

namespace joydemo {
namespace {

struct RealDevice {
    const char* name;  // N: Name="..." with the I: line's vendor and product
    const char* ev = "0";
    const char* key = "0";
    const char* abs = "0";
    const char* rel = "0";
    const char* prop = nullptr;  // none where the dump is from a kernel without them
    DeviceKind kind = DeviceKind::unanswered;
    unsigned word_bits = 64;  // 32 for a dump from a 32-bit machine, as it was printed
};

// What joystick_discovery makes of a device's sysfs attributes; empty where a bitmap is
// not one.
std::optional<DeviceKind> kind_of(const RealDevice& device) {
    const auto bitmap = [&](const char* text) {
        return parse_sysfs_bitmap(text, device.word_bits);
    };
    const std::optional<CodeBits> events = bitmap(device.ev);
    const std::optional<CodeBits> keys = bitmap(device.key);
    const std::optional<CodeBits> absolute = bitmap(device.abs);
    const std::optional<CodeBits> relative = bitmap(device.rel);
    const std::optional<CodeBits> properties =
        device.prop ? bitmap(device.prop) : std::optional<CodeBits>{CodeBits{}};
    if (!events || !keys || !absolute || !relative || !properties) {
        return std::nullopt;
    }
    return classify(Capabilities{*events, *keys, *absolute, *relative, *properties}, {});
}

// Gamepads, sticks and wheels: whatever joydemo could calibrate.
const RealDevice joysticks[] = {
    // Steam's emulated 360 pad, dumped in ShadowBlip/InputPlumber#148; xpad gives a real
    // 045e:028e the same codes (getevent in ouya.world/t/961).
    {.name = "Microsoft X-Box 360 pad 0 (28de:11ff)",
     .ev = "20000b",
     .key = "7cdb000000000000 0 0 0 0",
     .abs = "3003f",
     .prop = "0",
     .kind = DeviceKind::joystick},
    // Reconstructed from xpad, which drives the F310 in its XInput mode as a 360 pad.
    {.name = "Logitech Gamepad F310 (046d:c21d)",
     .ev = "20000b",
     .key = "7cdb000000000000 0 0 0 0",
     .abs = "3003f",
     .prop = "0",
     .kind = DeviceKind::joystick},
    // Reconstructed from xpad: the 360 buttons and KEY_RECORD for the share button, a key
    // of a keyboard's range beside the pad's own.
    {.name = "Microsoft Xbox Series S|X Controller (045e:0b12)",
     .ev = "20000b",
     .key = "7cdb000000000000 0 8000000000 0 0",
     .abs = "3003f",
     .prop = "0",
     .kind = DeviceKind::joystick},
    // Reconstructed from the evtest listing in atar-axis/xpadneo#77 (Bluetooth).
    {.name = "Xbox Wireless Controller (045e:02fd)",
     .ev = "b",
     .key = "7cdb000000000000 0 0 0 0",
     .abs = "3003f",
     .prop = "0",
     .kind = DeviceKind::joystick},
    // Reconstructed from the xpadneo evtest listing in krausedj/vjoyeventbasic
    // (shared/ev_xpadneo_elite_2.hpp): KEY_ENTER and KEY_UNKNOWN beside the buttons, the
    // paddles as BTN_TRIGGER_HAPPY37 to 40, ABS_MISC.
    {.name = "Xbox Elite Wireless Controller Series 2 (045e:0b22)",
     .ev = "20001b",
     .key = "f000000000 0 0 0 0 0 0 7cdb000000000000 1000000000000 0 0 10000000",
     .abs = "1000003003f",
     .prop = "0",
     .kind = DeviceKind::joystick},
    // Dump in the README of a DualShock 4 remapper (USB).
    {.name = "Sony Interactive Entertainment Wireless Controller (054c:09cc)",
     .ev = "1b",
     .key = "7fdb000000000000 0 0 0 0",
     .abs = "3003f",
     .prop = "0",
     .kind = DeviceKind::joystick},
    // Reconstructed from the evtest listing in PCSX2/pcsx2#2495.
    {.name = "Sony Interactive Entertainment DUALSHOCK\xc2\xae"
             "4 USB Wireless Adaptor (054c:0ba0)",
     .ev = "1b",
     .key = "7fdb000000000000 0 0 0 0",
     .abs = "3003f",
     .prop = "0",
     .kind = DeviceKind::joystick},
    // Reconstructed from hid-playstation, which gives the DualSense the DualShock 4's
    // buttons and axes and puts its touchpad and sensors on nodes of their own (below).
    {.name = "Sony Interactive Entertainment DualSense Wireless Controller (054c:0ce6)",
     .ev = "20000b",
     .key = "7fdb000000000000 0 0 0 0",
     .abs = "3003f",
     .prop = "0",
     .kind = DeviceKind::joystick},
    // Reconstructed from hid-sony's Sixaxis mapping: the d-pad as BTN_DPAD_UP to RIGHT,
    // far above the pad's buttons (the d-pad codes in Retro-Remake/ConsoleMode_Distribution#3).
    {.name = "Sony PLAYSTATION(R)3 Controller (054c:0268)",
     .ev = "20001b",
     .key = "f00000000 0 0 0 7fdb000000000000 0 0 0 0",
     .abs = "3f",
     .prop = "0",
     .kind = DeviceKind::joystick},
    // Reconstructed from hid-nintendo: the buttons with BTN_Z for capture, the d-pad as a
    // hat.
    {.name = "Nintendo Switch Pro Controller (057e:2009)",
     .ev = "20001b",
     .key = "7ffb000000000000 0 0 0 0",
     .abs = "3001b",
     .prop = "0",
     .kind = DeviceKind::joystick},
    // Reconstructed from hid-nintendo: a single Joy-Con has one stick, X and Y, and
    // nothing else to make it a joystick but its buttons.
    {.name = "Nintendo Switch Left Joy-Con (057e:2006)",
     .ev = "20001b",
     .key = "f00000000 0 0 0 27e0000000000000 0 0 0 0",
     .abs = "3",
     .prop = "0",
     .kind = DeviceKind::joystick},
    // Reconstructed from the evtest listing in batocera-linux/batocera.linux#8632.
    {.name = "USB Gamepad  (DragonRise 0079:0011)",
     .ev = "1b",
     .key = "3ff00000000 0 0 0 0",
     .abs = "3",
     .prop = "0",
     .kind = DeviceKind::joystick},
    // Reconstructed from xboxdrv/xboxdrv#164: the buttons from its evtest listing, the
    // axes from the mapping given there (X, Y, Z, RZ and the hat).
    {.name = "Thrustmaster Dual Trigger 3-in-1 (044f:b323)",
     .ev = "1b",
     .key = "fff000000000000 0 0 0 0",
     .abs = "30027",
     .prop = "0",
     .kind = DeviceKind::joystick},
    // Reconstructed from steam-runtime-input-monitor's listing in
    // ValveSoftware/steam-devices#34.
    {.name = "Bigben Interactive DAIJA Arcade Stick (146b:0d09)",
     .ev = "1b",
     .key = "3fff000000000000 0 0 0 0",
     .abs = "3003f",
     .prop = "0",
     .kind = DeviceKind::joystick},
    // Reconstructed from steam-runtime-input-monitor's listing in
    // ValveSoftware/steam-devices#49.
    {.name = "HORI CO.,LTD. HORI Wireless Pad ONYX PLUS (0f0d:012b)",
     .ev = "20000b",
     .key = "7cdb000000000000 0 0 0 0",
     .abs = "3003f",
     .prop = "0",
     .kind = DeviceKind::joystick},
    // Reconstructed from the evtest listing in YARC-Official/YARG#589: fret buttons as
    // BTN_1 to BTN_5, the strum bar as BTN_DPAD_UP and DOWN, the whammy bar as a hat.
    {.name = "Nintendo Wii Remote Guitar (057e:0306)",
     .ev = "b",
     .key = "300000000 0 0 0 c0000000000003e 0 0 0 0",
     .abs = "50003",
     .prop = "0",
     .kind = DeviceKind::joystick},
    // Reconstructed from its HID descriptor as hid-input maps it: twelve buttons, the twist
    // as RZ, the slider as the throttle, the hat.
    {.name = "Logitech Logitech Extreme 3D (046d:c215)",
     .ev = "1b",
     .key = "fff00000000 0 0 0 0",
     .abs = "30063",
     .prop = "0",
     .kind = DeviceKind::joystick},
    // Reconstructed the same way: sixteen buttons, twist, throttle wheel, hat.
    {.name = "Thrustmaster T.16000M (044f:b10a)",
     .ev = "1b",
     .key = "ffff00000000 0 0 0 0",
     .abs = "30063",
     .prop = "0",
     .kind = DeviceKind::joystick},
    // Reconstructed from the evtest listing in berarma/new-lg4ff#91 (the buttons) and
    // hid-logitech's G29 axes: the wheel X, the pedals Y, Z and RZ, the hat.
    {.name = "Logitech G29 Driving Force Racing Wheel (046d:c24f)",
     .ev = "20001b",
     .key = "1ff 0 0 0 0 0 0 ffff00000000 0 0 0 0",
     .abs = "30027",
     .prop = "0",
     .kind = DeviceKind::joystick},
    // Reconstructed from the evtest listing in Kimplul/hid-tmff2#78, cut off after Y.
    {.name = "Thrustmaster Thrustmaster TMX Racing Wheel (044f:b67f)",
     .ev = "20001b",
     .key = "1fff00000000 0 0 0 0",
     .abs = "3",
     .prop = "0",
     .kind = DeviceKind::joystick},
};

TEST(RealDevices, GamepadsSticksAndWheelsAreJoysticks) {
    for (const RealDevice& device : joysticks) {
        EXPECT_EQ(kind_of(device), device.kind) << device.name;
    }
}

// Controllers and parts of them that are none: pedals without a button, the sensors and
// touchpads a pad brings along, pads without X and Y.
const RealDevice controllers_that_are_none[] = {
    // evtest in ValveSoftware/Proton#150 (flight mode): three axes and not a button.
    {.name = "Thrustmaster T-Rudder (044f:b679)",
     .ev = "9",
     .abs = "7",
     .prop = "0",
     .kind = DeviceKind::no_buttons},
    // Reconstructed: the rudder RZ, the toe brakes X and Y, no buttons (libsdl-org/SDL#1167,
    // systemd/systemd#34642).
    {.name = "Saitek Saitek Pro Flight Rudder Pedals (06a3:0763)",
     .ev = "9",
     .abs = "23",
     .prop = "0",
     .kind = DeviceKind::no_buttons},
    // evtest in berarma/oversteer#242: a wheel base whose buttons are on the rim, elsewhere.
    {.name = "Smarty Co. VRS DirectForce Pro Wheel Base (0483:a355)",
     .ev = "200009",
     .abs = "3",
     .prop = "0",
     .kind = DeviceKind::no_stick_controls},
    // Dumped in ShadowBlip/InputPlumber#148.
    {.name = "Sony Interactive Entertainment DualSense Edge Wireless Controller Motion Sensors",
     .ev = "19",
     .abs = "3f",
     .prop = "40",
     .kind = DeviceKind::accelerometer},
    {.name = "Sony Interactive Entertainment DualSense Edge Wireless Controller Touchpad",
     .ev = "b",
     .key = "2420 10000 0 0 0 0",
     .abs = "260800000000003",
     .prop = "5",
     .kind = DeviceKind::touchpad},
    // Reconstructed from the libinput record in systemd/systemd#17691.
    {.name = "Sony PLAYSTATION(R)3 Controller Motion Sensors (054c:0268)",
     .ev = "9",
     .abs = "7",
     .prop = "40",
     .kind = DeviceKind::accelerometer},
    // Reconstructed from hid-nintendo, which marks the IMU node an accelerometer
    // (C0rn3j/sc-controller#83 shows its events).
    {.name = "Nintendo Co., Ltd. Pro Controller (IMU)",
     .ev = "19",
     .abs = "3f",
     .prop = "40",
     .kind = DeviceKind::accelerometer},
    // Reconstructed from the evtest listing in RPCS3/rpcs3#8089 and hid-wiimote: its sticks
    // and triggers are hats, so there is nothing to read as X and Y.
    {.name = "Nintendo Wii Remote Classic Controller (057e:0306)",
     .ev = "b",
     .key = "10800000 0 13db000000000000 0 0 168000000000 0",
     .abs = "fc0000",
     .prop = "0",
     .kind = DeviceKind::no_x_and_y},
    // Reconstructed from the evemu listing in systemd/systemd#6137: quiz buzzers, twenty
    // buttons and no axis.
    {.name = "Logitech Logitech Buzz(tm) Controller V1 (054c:0002)",
     .ev = "3",
     .key = "fffff 0 0 0 0 0 0 0 0 0 0 0",
     .prop = "0",
     .kind = DeviceKind::no_x_and_y},
};

TEST(RealDevices, PedalsSensorsAndPadsWithoutXAndYAreNone) {
    for (const RealDevice& device : controllers_that_are_none) {
        EXPECT_EQ(kind_of(device), device.kind) << device.name;
    }
}

// What else a machine has: keyboards (with stray axes), mice, the laptop's buttons and
// switches, touchscreens and tablets.
const RealDevice everything_else[] = {
    // ShadowBlip/InputPlumber#148: Steam's fake device has a keyboard and relative axes.
    {.name = "extest fake device (1234:5678)",
     .ev = "f",
     .key = "10800000 0 70000 8000 18003800000001 200effd701cfffbf fffffffffffffffe",
     .abs = "3",
     .rel = "103",
     .prop = "0",
     .kind = DeviceKind::mouse},
    // lentinj/tp-compact-keyboard#51: one keyboard's nodes, one of them with nothing but
    // ABS_MISC, its consumer controls with ABS_VOLUME.
    {.name = "Lenovo TrackPoint Keyboard II Mouse (17ef:60ee)",
     .ev = "17",
     .key = "70000 0 0 0 0",
     .rel = "1943",
     .prop = "0",
     .kind = DeviceKind::mouse},
    {.name = "Lenovo TrackPoint Keyboard II (17ef:60ee)",
     .ev = "9",
     .abs = "10000000000",
     .prop = "0",
     .kind = DeviceKind::no_x_and_y},
    {.name = "Lenovo TrackPoint Keyboard II Consumer Control (17ef:60ee)",
     .ev = "1f",
     .key = "3f000301ff 0 0 483ffff17aff32d bfd4444600000000 1 130ff38b17c000 677bfad9415fed "
            "19ed68000004400 10000002",
     .abs = "100000000",
     .rel = "1040",
     .prop = "0",
     .kind = DeviceKind::keyboard},
    {.name = "Lenovo TrackPoint Keyboard II System Control (17ef:60ee)",
     .ev = "13",
     .key = "c000 10000000000000 0",
     .prop = "0",
     .kind = DeviceKind::keyboard},
    // kernc/logkeys#59: a keyboard with BTN_0, a horizontal wheel and ABS_VOLUME.
    {.name = "Logitech K750 (046d:4002)",
     .ev = "12001f",
     .key = "3007f 0 0 483ffff17aff32d bf54444600000000 1 130f938b17c007 ffff7bfad941dfff "
            "febeffdfffefffff fffffffffffffffe",
     .abs = "100000000",
     .rel = "40",
     .prop = "0",
     .kind = DeviceKind::keyboard},
    // kernc/logkeys#129: the A4TECH keyboard's mouse interface (its keyboard is below).
    {.name = "A4TECH USB Device, input1 (09da:054f)",
     .ev = "17",
     .key = "ffff0000 0 0 0 0",
     .rel = "103",
     .prop = "0",
     .kind = DeviceKind::mouse},
    // kernc/logkeys#30, from a 32-bit machine and a kernel without properties.
    {.name = "Microsft Microsoft Wireless Desktop Receiver 3.1 (045e:00f9)",
     .ev = "120013",
     .key = "10000 7 ff800000 7ff febeffdf f3cfffff ffffffff fffffffe",
     .kind = DeviceKind::keyboard,
     .word_bits = 32},
    {.name = "Macintosh mouse button emulation",
     .ev = "7",
     .key = "70000 0 0 0 0 0 0 0 0",
     .rel = "3",
     .kind = DeviceKind::mouse,
     .word_bits = 32},
    // OpenELEC/OpenELEC.tv#1347, a 32-bit Raspberry Pi: a remote control that is a mouse.
    {.name = "Cyp Se WitheHome (04b4:0100)",
     .ev = "100017",
     .key = "70000 0 0 800000 4000c000 e0beffdf 1cfffff ffffffff fffffffe",
     .rel = "3",
     .prop = "0",
     .kind = DeviceKind::mouse,
     .word_bits = 32},
    // Reconstructed from the modalias in systemd/systemd#43513: udev took this system
    // control interface, with its hat and ABS_MISC, for a joystick.
    {.name = "Hangsheng R75 QMK System Control (342d:e483)",
     .ev = "1b",
     .key = "c000 0 0 40000001000000 1200000000 0 100000800000000 40000010cc00 10000000000000 0",
     .abs = "10000030000",
     .prop = "0",
     .kind = DeviceKind::keyboard},
    // Reconstructed from the modalias in atareao/Touchpad-Indicator#6.
    {.name = "Ideapad extra buttons",
     .ev = "13",
     .key = "101400800100c03 400000000300000 0 0",
     .prop = "0",
     .kind = DeviceKind::keyboard},
    // kernc/logkeys#129.
    {.name = "Power Button (LNXPWRBN)",
     .ev = "3",
     .key = "10000000000000 0",
     .prop = "0",
     .kind = DeviceKind::keyboard},
    // Reconstructed from the ACPI button driver: KEY_SLEEP alone.
    {.name = "Sleep Button (PNP0C0E)",
     .ev = "3",
     .key = "4000 0 0",
     .prop = "0",
     .kind = DeviceKind::keyboard},
    // Reconstructed from the ACPI button driver: SW_LID, and nothing of the rest.
    {.name = "Lid Switch (PNP0C0D)", .ev = "21", .prop = "0", .kind = DeviceKind::no_x_and_y},
    // tipam/pi3d#210.
    {.name = "Video Bus (LNXVIDEO)",
     .ev = "3",
     .key = "3e000b00000000 0 0 0",
     .prop = "0",
     .kind = DeviceKind::keyboard},
    {.name = "PC Speaker", .ev = "40001", .prop = "0", .kind = DeviceKind::no_x_and_y},
    {.name = "HDA ATI HDMI HDMI/DP,pcm=3", .ev = "21", .prop = "0", .kind = DeviceKind::no_x_and_y},
    // linuxwacom/libwacom#6.
    {.name = "Wacom Wireless Bamboo PAD Pen (056a:0319)",
     .ev = "b",
     .key = "c03 0 0 0 0 0",
     .abs = "1000003",
     .prop = "1",
     .kind = DeviceKind::touchpad},
    {.name = "Wacom Wireless Bamboo PAD Finger (056a:0319)",
     .ev = "b",
     .key = "e420 30000 0 0 0 0",
     .abs = "260800000000003",
     .prop = "1",
     .kind = DeviceKind::touchpad},
    // Reconstructed from the libinput record in linuxwacom/libwacom#427.
    {.name = "LetSketch LetSketch (6161:4d15)",
     .ev = "b",
     .key = "c03 0 0 0 0 0",
     .abs = "1000003",
     .prop = "0",
     .kind = DeviceKind::touchpad},
    // Reconstructed from getevent in leath-dub/droidux#8: a pen display with KEY_BACK and
    // tilt.
    {.name = "onyx_emp_elan_pen",
     .ev = "b",
     .key = "1c03 0 0 40000000 0 0",
     .abs = "d000003",
     .prop = "2",
     .kind = DeviceKind::touchpad},
    // Touchscreens: BTN_TOUCH and nothing to point with. The ADS7846 is from a 32-bit
    // board's /proc, posted with a driver patch on blog.csdn.net (article 116156047);
    // the Goodix panel's is from its driver's README, multitouch alone.
    {.name = "ADS7846 Touchscreen",
     .ev = "b",
     .key = "400 0 0 0 0 0 0 0 0 0 0",
     .abs = "1000003",
     .kind = DeviceKind::touchpad,
     .word_bits = 32},
    {.name = "gt9xxf_ts (dead:beef)",
     .ev = "b",
     .key = "400 0 0 0 0 0",
     .abs = "265000000000000",
     .prop = "2",
     .kind = DeviceKind::touchpad},
};

TEST(RealDevices, KeyboardsMiceLaptopButtonsTouchscreensAndTabletsAreNone) {
    for (const RealDevice& device : everything_else) {
        EXPECT_EQ(kind_of(device), device.kind) << device.name;
    }
}

// Devices the rule takes for what they are not, each expecting what it does take it for,
// with what it really is beside it. Telling them apart needs more than capabilities give.
struct Misclassified {
    RealDevice device;  // its kind is the one it is taken for
    DeviceKind really;
};

TEST(RealDevices, KnownMisclassifiedByCapabilitiesAlone) {
    const Misclassified cases[] = {
        // kernc/logkeys#129: a full keyboard whose descriptor claims Generic Desktop usages
        // by the dozen, among them BTN_SELECT and BTN_START (joystick buttons) and nearly
        // every absolute axis. No capability tells it from a gamepad with a keyboard on
        // its node (the Xbox Elite controller over Bluetooth shows the typewriter keys
        // beside its buttons, atar-axis/xpadneo#142), so the rule lets the buttons decide.
        {{.name = "A4TECH USB Device, input0 (09da:054f)",
          .ev = "12001f",
          .key = "3007f 0 0 4c3ffff17aff32d bf54445600000000 c00000000000001 130c130b17c007 "
                 "ffa67bfad951dfff febeffdfffefffff fffffffffffffffe",
          .abs = "ffffff01000701ff",
          .rel = "40",
          .prop = "0",
          .kind = DeviceKind::joystick},
         DeviceKind::keyboard},
        // Ruka-CFW/rk3128-cfw#51: a handheld's built-in sticks whose driver, in its default
        // mode, reports the buttons as the keys A, B, X, Y and the arrows. Keys and axes
        // are just what a keyboard with stray axes has.
        {{.name = "Driver for WX8 joysticks",
          .ev = "10000b",
          .key = "168000000000 1200040200000",
          .abs = "27",
          .prop = "0",
          .kind = DeviceKind::keyboard},
         DeviceKind::joystick},
    };
    for (const Misclassified& c : cases) {
        EXPECT_NE(c.device.kind, c.really) << c.device.name;
        EXPECT_EQ(kind_of(c.device), c.device.kind) << c.device.name;
    }
}

}  // namespace
}  // namespace joydemo
