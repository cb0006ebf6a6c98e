"""The event devices the tests plug in again and again: a pad, a stick of another range,
the ones that are no joystick though each has an X axis, pads joydemo cannot read, and
what joydemo says of each that is none."""

from input_devices import EventDevice
from input_event import (ABS_X, ABS_Y, ABS_Z, BTN_EAST, BTN_LEFT, BTN_RIGHT, BTN_SOUTH,
                         BTN_THUMB, BTN_TRIGGER, BUS_BLUETOOTH, BUS_USB,
                         INPUT_PROP_ACCELEROMETER, KEY_A, KEY_ESC, KEY_Z, REL_X, REL_Y)


def axis(minimum, maximum, flat=0, value=None):
    """An absinfo as a description gives it, resting in the middle of its range."""
    return (minimum, maximum, 0, flat, 0, (minimum + maximum) // 2 if value is None else value)


PAD_AXIS = axis(-32767, 32767, flat=128)
PAD = EventDevice("Test Pad", bus=BUS_USB, vendor=0x045E, product=0x028E, version=0x0110,
                  phys="usb-0000:00:14.0-2/input0", keys=(BTN_SOUTH, BTN_EAST),
                  axes={ABS_X: PAD_AXIS, ABS_Y: PAD_AXIS})
BYTE_STICK = EventDevice("Test Stick", bus=BUS_USB, vendor=0x046D, product=0xC215,
                         keys=(BTN_TRIGGER, BTN_THUMB),
                         axes={ABS_X: axis(0, 255, flat=15), ABS_Y: axis(0, 255, flat=15)})
# The ones that must never be taken for a stick, though each has an X axis.
KEYBOARD = EventDevice("Test Keyboard", bus=BUS_USB, vendor=0x1234, product=0x0001,
                       keys=(KEY_ESC, KEY_A, KEY_Z),
                       axes={ABS_X: axis(0, 255), ABS_Y: axis(0, 255)})
ACCELEROMETER = EventDevice("Test Motion Sensors", bus=BUS_BLUETOOTH, vendor=0x057E,
                            product=0x2009, props=(INPUT_PROP_ACCELEROMETER,),
                            axes={code: axis(-8000, 8000) for code in (ABS_X, ABS_Y, ABS_Z)})
MOUSE = EventDevice("Test Mouse", bus=BUS_USB, vendor=0x046D, product=0xC077,
                    keys=(BTN_LEFT, BTN_RIGHT), relative=(REL_X, REL_Y))
NON_JOYSTICKS = [KEYBOARD, ACCELEROMETER, MOUSE]
NON_JOYSTICK_REASONS = [" ist ein Keyboard, kein Joystick.",
                        " ist ein Beschleunigungssensor, kein Joystick.",
                        " ist eine Maus, kein Joystick."]
# Pads joydemo cannot read, for reasons of their own.
BROKEN = EventDevice("Test Broken Pad", keys=(BTN_SOUTH, BTN_EAST),
                     axes={ABS_X: PAD_AXIS, ABS_Y: PAD_AXIS}, ioctl_error="EIO")
ABSURD = EventDevice("Test Absurd Pad", keys=(BTN_SOUTH, BTN_EAST),
                     axes={ABS_X: axis(100, 100), ABS_Y: PAD_AXIS})
LOCKED = EventDevice("Test Locked Pad", keys=(BTN_SOUTH, BTN_EAST),
                     axes={ABS_X: PAD_AXIS, ABS_Y: PAD_AXIS}, open_error="EACCES")
ABSURD_REASON = (" meldet für eine Achse einen Bereich ohne Sinn (das Minimum nicht unter dem"
                 " Maximum).")
