"""joydemo meeting devices that are not a plain joystick: one that never runs dry, a FIFO
flooded by two writers, a FIFO replaced under a running joydemo, a FIFO that a joydemo
already reads, and joypad's FIFO found at its default path without naming it."""

import glob
import os
import select
import subprocess
import threading
import time
import unittest

from base_cases import JoydemoTerminalTest, cpu_seconds, text_lines
from js_event import EXTREME, JS_EVENT_AXIS, JS_EVENT_BUTTON, js_record
from screens import LOWER_RIGHT, NO_JOYSTICK, STICK_HINT, calibration_screen, screen
from session_script import write_session_script, BEFORE, AFTER
from tmux_pane import TmuxServer, wait_for
from virtual_stick import VirtualStick

# A program that waits sleeps between the 18.2 Hz ticks; one that reads a device without
# end spins a whole core. The bound lies far from both.
CPU_SHARE_LIMIT = 0.5
CPU_WINDOW_S = 2.0
PROGRAM_TIMEOUT_S = 20.0


def opened_inodes(pid):
    """The inodes of what process `pid` has open."""
    inodes = set()
    for link in glob.glob(f"/proc/{pid}/fd/*"):
        try:
            inodes.add(os.stat(link).st_ino)
        except OSError:
            pass
    return inodes


class FloodingWriters:
    """Writers that keep a FIFO full of js_event records for as long as it is read: the
    stick centred, and after `tap()` fire button 1 pressed and released in turns."""

    CHUNK_RECORDS = 512  # 4096 bytes: one atomic write, so records never interleave

    def __init__(self, path, writers=2):
        self.path = path
        os.mkfifo(path, 0o600)
        # Held open so that the writers need not wait for joydemo, nor see it go.
        self.keeper = os.open(path, os.O_RDWR | os.O_NONBLOCK)
        self.tapping = False
        self.chunks_written = 0
        self.stopped = threading.Event()
        self.threads = [threading.Thread(target=self._write, daemon=True) for _ in range(writers)]
        for thread in self.threads:
            thread.start()

    def _chunk(self, pressed):
        records = [js_record(0, 0, JS_EVENT_AXIS, 0),
                   js_record(0, 0, JS_EVENT_AXIS, 1),
                   js_record(0, int(pressed), JS_EVENT_BUTTON, 0),
                   js_record(0, 0, JS_EVENT_BUTTON, 1)]
        return b"".join(records) * (self.CHUNK_RECORDS // len(records))

    def _write(self):
        fd = os.open(self.path, os.O_WRONLY | os.O_NONBLOCK)
        try:
            while not self.stopped.is_set():
                pressed = self.tapping and self.chunks_written % 2 == 1
                try:
                    os.write(fd, self._chunk(pressed))
                    self.chunks_written += 1
                except BlockingIOError:
                    select.select([], [fd], [], 0.05)
        finally:
            os.close(fd)

    def tap(self):
        self.tapping = True

    def close(self):
        self.stopped.set()
        for thread in self.threads:
            thread.join()
        os.close(self.keeper)


class DevicesTest(JoydemoTerminalTest):
    def start_with(self, env):
        command = write_session_script(self.work_dir, "joydemo", [self.joydemo], env)
        self.server = TmuxServer(self.width, self.height, command, self.work_dir)
        self.addCleanup(self.server.close)
        self.pane = self.server.pane()

    def joydemo_pid(self):
        path = os.path.join(self.work_dir, "joydemo.pid")
        wait_for(lambda: os.path.exists(path), "joydemo to start")
        return int(self.read_file("joydemo.pid"))

    def assert_cpu_share_low(self, pid):
        start_cpu, start = cpu_seconds(pid), time.monotonic()
        time.sleep(CPU_WINDOW_S)  # the window measured over, not a wait for joydemo
        share = (cpu_seconds(pid) - start_cpu) / (time.monotonic() - start)
        self.assertLess(share, CPU_SHARE_LIMIT, f"joydemo took {share:.0%} of a core")

    def wait_reads(self, pid, path):
        """Until joydemo has open the file that `path` names now."""
        wait_for(lambda: os.stat(path).st_ino in opened_inodes(pid),
                 f"joydemo to have {path} open", on_timeout=self.pane.dump)

    def first_corner_then_break(self, stick):
        """The upper left confirmed, which only a reader of every record sees (the press
        and its release), then Ctrl+C and the end at the next text."""
        stick.set(x=-EXTREME, y=-EXTREME)
        stick.press_and_release()
        self.pane.wait_for_row(11, LOWER_RIGHT[0])
        stick.set(x=EXTREME, y=EXTREME)
        self.break_at_next_text(stick, release=False)
        self.assert_ended_and_restored()

    def break_at_next_text(self, stick, release=True):
        """Ctrl+C, then a press (and its release, where the program waits for it): the
        program ends at the text that follows, as on Ctrl+Break."""
        self.pane.send_keys("C-c")
        if release:
            stick.press_and_release()
        else:
            stick.set(fire_1=True)


class EndlessDevice(DevicesTest):
    def test_dev_zero_gives_a_working_program(self):
        # Records of type 0 without end: skipped, so the stick reads 0 and is absent.
        self.start_with({"JOYDEMO_DEVICE": "/dev/zero"})
        self.pane.wait_for_lines(lambda rows: rows[1:3] == NO_JOYSTICK, "the no-joystick lines")
        self.assert_cpu_share_low(self.joydemo_pid())
        self.pane.send_keys("C-c")
        self.assertEqual(self.exit_status(), 0)
        rows = self.pane.wait_for_lines(lambda rows: AFTER in rows, "the shell to go on")
        self.assertEqual(rows, screen({1: BEFORE, 2: NO_JOYSTICK[0], 3: NO_JOYSTICK[1],
                                       4: "joydemo: /dev/zero meldet keine Stellung des Sticks.",
                                       5: STICK_HINT, 6: AFTER}))
        self.assertEqual(self.read_file("joydemo.stty_before"),
                         self.read_file("joydemo.stty_after1"))

    def test_a_fifo_flooded_by_two_writers_keeps_the_calibration_going(self):
        flood = FloodingWriters(self.device)
        self.addCleanup(flood.close)
        self.start_with({"JOYDEMO_DEVICE": self.device})
        self.wait_screen(calibration_screen(1), "the calibration screen")
        self.assert_cpu_share_low(self.joydemo_pid())
        # Ctrl+C is pending until the next text; the presses in the flood bring it.
        self.pane.send_keys("C-c")
        flood.tap()
        self.assert_ended_and_restored()


class ReplacedFifo(DevicesTest):
    def test_joypad_started_again_on_the_same_path_reaches_joydemo(self):
        stick = VirtualStick(self.device)
        self.start_with({"JOYDEMO_DEVICE": self.device})
        self.wait_screen(calibration_screen(1), "the calibration screen")
        pid = self.joydemo_pid()
        self.wait_reads(pid, self.device)

        # The first stick goes, its FIFO with it; a new one is made at the same path.
        stick.close()
        os.unlink(self.device)
        stick = VirtualStick(self.device)
        self.addCleanup(stick.close)
        self.wait_reads(pid, self.device)
        self.first_corner_then_break(stick)


class SecondReader(DevicesTest):
    def test_a_second_joydemo_on_the_fifo_is_refused_and_the_first_keeps_every_record(self):
        stick = VirtualStick(self.device)
        self.addCleanup(stick.close)
        self.start_with({"JOYDEMO_DEVICE": self.device})
        self.wait_screen(calibration_screen(1), "the calibration screen")
        self.wait_reads(self.joydemo_pid(), self.device)

        env = dict(os.environ, JOYDEMO_DEVICE=self.device)
        second = subprocess.run([self.joydemo], input=b"x", capture_output=True, env=env,
                                timeout=PROGRAM_TIMEOUT_S)
        self.assertEqual((second.returncode, text_lines(second.stdout)), (0, NO_JOYSTICK))
        self.assertEqual(text_lines(second.stderr),
                         [f"joydemo: {self.device} wird schon von einem anderen Programm"
                          " gelesen, etwa einem zweiten joydemo.", STICK_HINT])

        # The press and its release both reach the first: the calibration goes on.
        self.first_corner_then_break(stick)


class Discovery(DevicesTest):
    def test_joypads_default_fifo_is_found_without_naming_it(self):
        if glob.glob("/dev/input/js*"):
            self.skipTest("this machine has a joystick device, which comes first")
        fifo = os.path.join(self.work_dir, "joypad")
        stick = VirtualStick(fifo)
        self.addCleanup(stick.close)
        self.start_with({"JOYDEMO_DEVICE": "", "XDG_RUNTIME_DIR": self.work_dir})
        self.wait_screen(calibration_screen(1), "the calibration screen")
        self.wait_reads(self.joydemo_pid(), fifo)
        stick.set(x=-EXTREME, y=-EXTREME)
        self.break_at_next_text(stick)
        self.assert_ended_and_restored()


if __name__ == "__main__":
    unittest.main()
