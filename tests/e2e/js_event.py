"""The stick records joydemo reads and joypad writes: struct js_event of
<linux/joystick.h> (time in ms, value, type, number; native byte order, 8 bytes)."""

import os
import struct

JS_EVENT_BUTTON = 0x01
JS_EVENT_AXIS = 0x02
JS_EVENT_INIT = 0x80
EXTREME = 32767

LAYOUT = struct.Struct("=IhBB")
RECORD_SIZE = LAYOUT.size


def js_record(time_ms, value, kind, number):
    return LAYOUT.pack(time_ms, value, kind, number)


def js_records(data):
    """(time, value, type, number) of each record; the bytes must be whole records."""
    if len(data) % RECORD_SIZE:
        raise AssertionError(f"{len(data)} bytes are not whole records: {data!r}")
    return [LAYOUT.unpack_from(data, i) for i in range(0, len(data), RECORD_SIZE)]


class FifoReader:
    """A reader of a stick FIFO, as joydemo is one: opened without waiting for a writer,
    it gathers what arrives; `records()` takes what is there and returns every whole
    record so far. Closed by the test's clean-up."""

    def __init__(self, test, path):
        self.fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        test.addCleanup(os.close, self.fd)
        self.received = bytearray()

    def records(self):
        try:
            self.received.extend(os.read(self.fd, 4096))
        except BlockingIOError:
            pass
        whole = len(self.received) // RECORD_SIZE * RECORD_SIZE
        return js_records(bytes(self.received[:whole]))
