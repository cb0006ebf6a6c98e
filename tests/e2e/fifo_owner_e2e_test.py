"""Whose FIFO the stick is: another local user cannot reach a joydemo through it, and of
many joypads started on one path exactly one keeps it, undisturbed by the others and by
readers that come and go."""

import ctypes
import os
import shutil
import struct
import subprocess
import time
import unittest

from base_cases import FIXTURES, JoypadTest, program_path
from js_event import EXTREME, JS_EVENT_AXIS, JS_EVENT_BUTTON, JS_EVENT_INIT, js_record
from screens import CONFIRMATION, LOWER_RIGHT, calibration_screen, wait_status
from session_script import write_session_script
from tmux_pane import TmuxServer, wait_for
from virtual_stick import PRESS_S

IN_OPEN = 0x20
IN_NONBLOCK = os.O_NONBLOCK

# Another user's stick: it makes the FIFO writable by all, puts the records it is given
# (in hex) in it, and answers how much of that nobody has read yet.
PLANTER = r"""
import fcntl, os, struct, sys, termios
path = sys.argv[1]
os.umask(0)
os.mkfifo(path, 0o666)
fd = os.open(path, os.O_RDWR | os.O_NONBLOCK)
os.write(fd, bytes.fromhex(sys.argv[2]))
print("ready", flush=True)
for line in sys.stdin:
    if line.strip() == "unread":
        print(struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0], flush=True)
    else:
        break
os.unlink(path)
"""

# The upper left corner with fire button 1 down.
PLANTED = b"".join(js_record(0, value, kind | JS_EVENT_INIT, number) for value, kind, number in
                   [(-EXTREME, JS_EVENT_AXIS, 0), (-EXTREME, JS_EVENT_AXIS, 1),
                    (1, JS_EVENT_BUTTON, 0), (0, JS_EVENT_BUTTON, 1)])


class OpenWatch:
    """Counts the times anyone opens `path` (inotify, through ctypes)."""

    def __init__(self, path):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init1(IN_NONBLOCK)
        if self.fd < 0 or self.libc.inotify_add_watch(self.fd, path.encode(), IN_OPEN) < 0:
            raise OSError(ctypes.get_errno(), "inotify")
        self.opens = 0

    def count(self):
        try:
            events = os.read(self.fd, 4096)
        except BlockingIOError:
            events = b""
        offset = 0
        while offset < len(events):
            _, mask, _, length = struct.unpack_from("iIII", events, offset)
            self.opens += bool(mask & IN_OPEN)
            offset += 16 + length
        return self.opens

    def close(self):
        os.close(self.fd)


@unittest.skipUnless(os.geteuid() == 0 and shutil.which("runuser"),
                     "needs root and runuser to act as the user nobody")
class AnotherUser(JoypadTest):
    def setUp(self):
        super().setUp()
        # Like /tmp: anyone may make files here, and remove only their own.
        os.chmod(self.work_dir, 0o1777)

    def plant(self):
        planter = subprocess.Popen(
            # python3 as nobody finds it: the test's own may sit in root's home.
            ["runuser", "-u", "nobody", "--", "python3", "-c", PLANTER, self.fifo, PLANTED.hex()],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(planter.stdout.close)
        self.addCleanup(planter.stdin.close)
        self.addCleanup(lambda: planter.poll() is None and planter.kill())
        self.assertEqual(planter.stdout.readline(), "ready\n")
        self.assertEqual(os.stat(self.fifo).st_uid, 65534)
        return planter

    def unread(self, planter):
        planter.stdin.write("unread\n")
        planter.stdin.flush()
        return int(planter.stdout.readline())

    def test_a_fifo_planted_after_joypad_quit_never_reaches_joydemo(self):
        pad_command = write_session_script(self.work_dir, "joypad", [self.joypad, self.fifo], {},
                                           runs=2, gated=True)
        server = TmuxServer(80, 38, pad_command, self.work_dir)
        self.addCleanup(server.close)
        pad = server.pane(0)
        wait_status(pad, "no reader")
        demo_command = write_session_script(self.work_dir, "joydemo", [program_path("joydemo")],
                                            {"JOYDEMO_DEVICE": self.fifo})
        demo = server.split(25, demo_command)
        demo.wait_for_lines(lambda rows: rows == calibration_screen(1), "the calibration screen")
        wait_status(pad, "reading")
        pad.send_keys("q")
        self.assertEqual(self.exit_status("joypad", 1, pad), 0)
        wait_for(lambda: not os.path.exists(self.fifo), "joypad's FIFO to go")

        planter = self.plant()
        watch = OpenWatch(self.fifo)
        self.addCleanup(watch.close)
        # joydemo looks at the path twice a second: let it look, and refuse, a few times.
        wait_for(lambda: watch.count() >= 3, "joydemo to try the planted FIFO", timeout_s=60)
        self.assertEqual(self.unread(planter), 32, "joydemo read nothing of it")
        self.assertEqual(demo.lines(), calibration_screen(1), "the press moved nothing")
        # The user's joypad is refused there, and says why.
        refused = subprocess.run([self.joypad, "--replay",
                                  os.path.join(FIXTURES, "calibrate_move_end.js"), self.fifo],
                                 stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                 timeout=60)
        self.assertEqual(refused.returncode, 1)
        self.assertIn(f"{self.fifo} is a FIFO of another user", refused.stderr)

        # Once it is gone, the user's joypad again: joydemo takes it up where it was.
        planter.stdin.write("quit\n")
        planter.stdin.flush()
        self.assertEqual(planter.wait(timeout=60), 0)
        open(os.path.join(self.work_dir, "joypad.go2"), "w").close()
        wait_status(pad, "reading")
        pad.send_keys("Home")
        wait_status(pad, "X   1 Y   1")
        pad.send_keys("Space")
        demo.wait_for_row(11, LOWER_RIGHT[0])
        wait_status(pad, "F1 up")
        time.sleep(PRESS_S)
        pad.send_keys("PgDn")
        wait_status(pad, "X 255 Y 255")
        pad.send_keys("Space")
        demo.wait_for_row(17, CONFIRMATION)
        pad.send_keys("q")
        self.assertEqual(self.exit_status("joypad", 2, pad), 0)


class ManyJoypads(JoypadTest):
    def test_of_a_hundred_started_at_once_one_keeps_the_fifo_and_replays(self):
        recording = os.path.join(FIXTURES, "calibrate_move_end.js")
        # Each waits for one line of a shared pipe, so that all start together.
        gate_read, gate_write = os.pipe()
        self.addCleanup(os.close, gate_write)
        starts = [subprocess.Popen(["sh", "-c", 'read _ && exec "$@"', "sh", self.joypad,
                                    "--replay", recording, self.fifo],
                                   stdin=gate_read, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, text=True) for _ in range(100)]
        os.close(gate_read)
        for start in starts:
            self.addCleanup(lambda start=start: start.poll() is None and start.kill())
        os.write(gate_write, b"\n" * 100)
        wait_for(lambda: sum(start.poll() is not None for start in starts) >= 99,
                 "99 of them to be refused", timeout_s=60)
        running = [start for start in starts if start.poll() is None]
        self.assertEqual(len(running), 1)
        winner = running[0]
        for start in starts:
            if start is not winner:
                self.assertEqual(start.returncode, 1)
                self.assertIn(f"another joypad is sending on {self.fifo}",
                              start.communicate()[1])
        # The FIFO at the path is the one the winner holds, and nothing else was left.
        held = {os.stat(os.path.join(f"/proc/{winner.pid}/fd", fd)).st_ino
                for fd in os.listdir(f"/proc/{winner.pid}/fd")}
        self.assertIn(os.stat(self.fifo).st_ino, held)
        self.assertEqual(sorted(os.listdir(self.work_dir)), ["pad"])

        # Readers that open and close at once, as a probe does, are no reader of the replay.
        for _ in range(20):
            os.close(os.open(self.fifo, os.O_RDONLY | os.O_NONBLOCK))
        self.assertIsNone(winner.poll())
        # A joydemo started later still gets the whole recording.
        self.joydemo_plays_the_recording()
        self.assertEqual(winner.communicate(timeout=60)[1], "")
        self.assertEqual(winner.returncode, 0)
        self.assertFalse(os.path.exists(self.fifo))


if __name__ == "__main__":
    unittest.main()
