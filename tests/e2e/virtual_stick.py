"""A joystick device for joydemo made of a FIFO: init events first, then state changes,
as struct js_event records of <linux/joystick.h>."""

import fcntl
import os
import termios
import time

from js_event import JS_EVENT_AXIS, JS_EVENT_BUTTON, JS_EVENT_INIT, js_record

# joydemo sees the buttons only as its 18.2 Hz poll found them at the last tick, so a
# press, and the pause before the next one, must last several ticks to be seen for sure,
# as a finger's always do. This is how long the stimulus lasts, not a wait for joydemo.
PRESS_S = 0.25


class VirtualStick:
    def __init__(self, path):
        self.path = path
        os.mkfifo(path, 0o600)
        # Open for reading and writing: no wait for joydemo, no EPIPE once it ends, and
        # the init events wait in the pipe until joydemo opens it and samples at once.
        self.fd = os.open(path, os.O_RDWR | os.O_NONBLOCK)
        self.started = time.monotonic()
        self.state = {"x": 0, "y": 0, "fire_1": False, "fire_2": False}
        self._send_all(JS_EVENT_INIT)

    def close(self):
        os.close(self.fd)

    def _record(self, kind, number, value):
        time_ms = int((time.monotonic() - self.started) * 1000) & 0xFFFFFFFF
        return js_record(time_ms, value, kind, number)

    def _records(self, flags, names):
        out = b""
        for name in names:
            value = self.state[name]
            if name in ("x", "y"):
                out += self._record(JS_EVENT_AXIS | flags, 0 if name == "x" else 1, value)
            else:
                number = 0 if name == "fire_1" else 1
                out += self._record(JS_EVENT_BUTTON | flags, number, int(value))
        return out

    def _send_all(self, flags):
        os.write(self.fd, self._records(flags, ["x", "y", "fire_1", "fire_2"]))

    def set(self, **changes):
        """Moves axes (x, y: -32767..32767) and buttons (fire_1, fire_2: bool) in one write."""
        for name, value in changes.items():
            if name not in self.state:
                raise KeyError(name)
            self.state[name] = value
        os.write(self.fd, self._records(0, list(changes)))

    def centre(self):
        self.set(x=0, y=0)

    def unread_bytes(self):
        pending = bytearray(4)
        fcntl.ioctl(self.fd, termios.FIONREAD, pending)
        return int.from_bytes(pending, "little")

    def wait_until_read(self, timeout_s=20.0):
        """Until joydemo has taken everything sent so far."""
        deadline = time.monotonic() + timeout_s
        while self.unread_bytes() > 0:
            if time.monotonic() > deadline:
                raise AssertionError("joydemo did not read the joystick")
            time.sleep(0.005)

    def set_for_the_poll(self, **changes):
        """Sets buttons and keeps them so for a finger's press or pause (PRESS_S)."""
        self.set(**changes)
        self.wait_until_read()
        time.sleep(PRESS_S)

    def press_and_release(self, button="fire_1"):
        """A press and the pause after it, for the waits that show nothing until the
        release."""
        self.set_for_the_poll(**{button: True})
        self.set_for_the_poll(**{button: False})
