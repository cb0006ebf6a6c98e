"""The event interface as a test meets it: struct input_event of <linux/input.h> (a
timeval, type, code and value; native layout, 24 bytes on x86_64), the codes the tests
use, and the evdev ioctl numbers, built as the kernel's _IOC macros build them."""

import struct

EV_SYN, EV_KEY, EV_REL, EV_ABS, EV_MSC = 0x00, 0x01, 0x02, 0x03, 0x04
SYN_REPORT, SYN_DROPPED = 0, 3
ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ = 0x00, 0x01, 0x02, 0x03, 0x04, 0x05
ABS_GAS, ABS_BRAKE = 0x09, 0x0A
REL_X, REL_Y = 0x00, 0x01
MSC_SCAN = 0x04
KEY_ESC, KEY_A, KEY_Z = 1, 30, 44
BTN_LEFT, BTN_RIGHT = 0x110, 0x111
BTN_TRIGGER, BTN_THUMB = 0x120, 0x121
BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST = 0x130, 0x131, 0x133, 0x134
INPUT_PROP_POINTER, INPUT_PROP_ACCELEROMETER = 0x00, 0x06
BUS_USB, BUS_BLUETOOTH, BUS_VIRTUAL = 0x03, 0x05, 0x06
KEY_CNT = 0x300
EV_VERSION = 0x010001

LAYOUT = struct.Struct("@llHHi")
RECORD_SIZE = LAYOUT.size
ABSINFO = struct.Struct("@6i")  # value, minimum, maximum, fuzz, flat, resolution
INPUT_ID = struct.Struct("@4H")  # bus, vendor, product, version


def input_record(kind, code, value, seconds=0, microseconds=0):
    return LAYOUT.pack(seconds, microseconds, kind, code, value)


def input_records(data):
    """(type, code, value) of each record, times left out; the bytes must be whole records."""
    if len(data) % RECORD_SIZE:
        raise AssertionError(f"{len(data)} bytes are not whole input_event records")
    return [LAYOUT.unpack_from(data, i)[2:] for i in range(0, len(data), RECORD_SIZE)]


def report(*events):
    """The records of (type, code, value) events closed by a SYN_REPORT, as one packet."""
    return b"".join(input_record(*event) for event in events) + input_record(EV_SYN, SYN_REPORT, 0)


_IOC_WRITE, _IOC_READ = 1, 2


def _ioc(direction, number, size):
    return (direction << 30) | (size << 16) | (ord("E") << 8) | number


EVIOCGVERSION = _ioc(_IOC_READ, 0x01, 4)
EVIOCGID = _ioc(_IOC_READ, 0x02, INPUT_ID.size)
EVIOCGRAB = _ioc(_IOC_WRITE, 0x90, 4)


def EVIOCGNAME(length):  # noqa: N802 - the kernel's names
    return _ioc(_IOC_READ, 0x06, length)


def EVIOCGPHYS(length):  # noqa: N802
    return _ioc(_IOC_READ, 0x07, length)


def EVIOCGUNIQ(length):  # noqa: N802
    return _ioc(_IOC_READ, 0x08, length)


def EVIOCGPROP(length):  # noqa: N802
    return _ioc(_IOC_READ, 0x09, length)


def EVIOCGKEY(length):  # noqa: N802
    return _ioc(_IOC_READ, 0x18, length)


def EVIOCGBIT(kind, length):  # noqa: N802
    return _ioc(_IOC_READ, 0x20 + kind, length)


def EVIOCGABS(axis):  # noqa: N802
    return _ioc(_IOC_READ, 0x40 + axis, ABSINFO.size)


def bits(data):
    """The codes set in a bitmap the kernel handed back."""
    return {index * 8 + bit for index, byte in enumerate(data) for bit in range(8)
            if byte & (1 << bit)}
