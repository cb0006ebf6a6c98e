"""joydemo on a terminal that reports an absurd size: it must draw what fits its frame and
stay small, whatever the size. A pseudo-terminal of our own, since tmux will not make a
window of 30000x30000; memory is read from /proc as a bound, never as a timing."""

import fcntl
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import threading
import time
import unittest

from base_cases import program_path
from js_event import EXTREME
from tmux_pane import wait_for
from virtual_stick import VirtualStick

# Before frames had a cap, 30000x30000 took more than 10 GB; the program itself needs
# a few MB.
MOST_KB = 16 * 1024


def set_size(fd, columns, rows):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


def memory_kb(pid, field):
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise AssertionError(f"no {field} for {pid}")


class Terminal:
    """A pseudo-terminal whose output is taken as it comes, so that joydemo never waits."""

    def __init__(self, columns, rows):
        self.master, self.slave = os.openpty()
        set_size(self.master, columns, rows)
        self.output = bytearray()
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while True:
            try:
                chunk = os.read(self.master, 1 << 16)
            except OSError:
                return
            if not chunk:
                return
            with self.lock:
                self.output += chunk
                if len(self.output) > 1 << 20:
                    del self.output[: len(self.output) - (1 << 19)]

    def shows(self, text):
        with self.lock:
            return text.encode() in self.output

    def close(self):
        os.close(self.master)


class HugeTerminal(unittest.TestCase):
    def setUp(self):
        self.work_dir = tempfile.mkdtemp(prefix="joydemo-memory-")
        self.stick = VirtualStick(os.path.join(self.work_dir, "js0"))
        self.terminal = Terminal(30000, 30000)
        env = dict(os.environ, JOYDEMO_DEVICE=self.stick.path, TERM="xterm", LC_ALL="C.UTF-8")
        slave = self.terminal.slave
        self.joydemo = subprocess.Popen(
            [program_path("joydemo")], stdin=slave, stdout=slave, stderr=slave, env=env,
            start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)

    def tearDown(self):
        if self.joydemo.poll() is None:
            self.joydemo.kill()
        self.joydemo.wait()
        self.terminal.close()
        self.stick.close()
        shutil.rmtree(self.work_dir, True)

    def assert_small(self, when):
        for field in ("VmRSS", "VmHWM"):
            used = memory_kb(self.joydemo.pid, field)
            self.assertLess(used, MOST_KB, f"{field} {when}: {used} kB")

    def test_memory_stays_bounded_at_30000_by_30000_through_a_resize(self):
        wait_for(lambda: self.terminal.shows("Joystick-Kalibration"), "the calibration")
        self.assert_small("while the calibration waits")

        self.stick.set(x=-EXTREME, y=-EXTREME)
        self.stick.press_and_release()
        self.stick.set(x=EXTREME, y=EXTREME)
        self.stick.press_and_release()
        self.stick.centre()
        self.stick.press_and_release()
        wait_for(lambda: self.terminal.shows("Joystickschalter"), "the help screen")
        self.stick.set(x=EXTREME)
        self.stick.wait_until_read()
        self.stick.centre()
        self.assert_small("in the figure loop")

        # A resize asks for the whole screen again, at the new size.
        set_size(self.terminal.master, 29999, 30000)
        os.killpg(self.joydemo.pid, signal.SIGWINCH)
        self.stick.set(y=EXTREME)
        self.stick.wait_until_read()
        self.stick.centre()
        time.sleep(0.2)  # not a wait for joydemo: a stretch of its running to measure
        self.assertIsNone(self.joydemo.poll(), "joydemo ended")
        self.assert_small("after the resize")

        self.stick.set(fire_1=True, fire_2=True)
        self.stick.wait_until_read()
        self.assertEqual(self.joydemo.wait(timeout=20), 0)


if __name__ == "__main__":
    unittest.main()
