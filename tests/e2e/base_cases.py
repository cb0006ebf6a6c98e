"""What the end-to-end tests share beyond the screens and the stick records: where the
built programs are, and the test classes the modules build on."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

from input_devices import InputNamespace, unavailable_reason
from input_event import ABS_X, ABS_Y, EV_ABS, EV_KEY, report
from js_event import EXTREME
from screens import LOWER_RIGHT, calibration_screen, help_rows
from session_script import write_session_script, BEFORE, AFTER
from tmux_pane import TmuxServer, pc_foreground, wait_for
from virtual_stick import PRESS_S, VirtualStick

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")
YELLOW = 14
PROGRAM_TIMEOUT_S = 20.0


def program_path(name):
    """The built program (or test helper) `name`, in the directory CMake hands every test
    as SUITE_BIN_DIR; absolute, since a pane's script runs in the test's directory."""
    directory = os.environ.get("SUITE_BIN_DIR")
    if not directory:
        raise RuntimeError("SUITE_BIN_DIR, the directory of the built programs, is not set")
    return os.path.abspath(os.path.join(directory, name))


def cpu_seconds(pid):
    """User and system time of process `pid` so far."""
    with open(f"/proc/{pid}/stat", encoding="ascii") as source:
        fields = source.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def voluntary_switches(pid):
    """How often process `pid` has given up the processor so far: each wait in poll or
    sleep, and each read of a FUSE node, which waits for the filesystem's answer."""
    with open(f"/proc/{pid}/status", encoding="ascii") as source:
        for line in source:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    raise AssertionError(f"no voluntary_ctxt_switches in /proc/{pid}/status")


def text_lines(data):
    """Lines a program wrote into a pipe (code page 437, CR LF)."""
    text = data.decode("cp437")
    if text and not text.endswith("\r\n"):
        raise AssertionError(f"output not ended by CR LF: {text!r}")
    return text.split("\r\n")[:-1]


class JoydemoTerminalTest(unittest.TestCase):
    """One private tmux server and one virtual stick per test, both gone afterwards."""

    width, height = 80, 25
    sample_us = None

    def setUp(self):
        self.joydemo = program_path("joydemo")
        self.work_dir = tempfile.mkdtemp(prefix="joydemo-e2e-")
        self.addCleanup(shutil.rmtree, self.work_dir, True)
        self.device = os.path.join(self.work_dir, "js0")

    def start(self, device=None):
        env = {"JOYDEMO_DEVICE": device or self.device}
        if self.sample_us is not None:
            env["JOYDEMO_SAMPLE_US"] = str(self.sample_us)
        command = write_session_script(self.work_dir, "joydemo", [self.joydemo], env)
        self.server = TmuxServer(self.width, self.height, command, self.work_dir)
        self.addCleanup(self.server.close)
        self.pane = self.server.pane()
        self.assertEqual(self.pane.info("pane_width"), str(self.width))
        self.assertEqual(self.pane.height(), self.height)

    def start_with_stick(self):
        self.stick = VirtualStick(self.device)
        self.addCleanup(self.stick.close)
        self.start()

    def read_file(self, name):
        with open(os.path.join(self.work_dir, name), encoding="utf-8") as source:
            return source.read()

    def exit_status(self):
        path = os.path.join(self.work_dir, "joydemo.status1")
        wait_for(lambda: os.path.exists(path), "joydemo to end", on_timeout=self.pane.dump)
        return int(self.read_file("joydemo.status1"))

    def end_by_two_breaks(self):
        """Two Ctrl+C at a wait that writes nothing: the first waits for a text, the second
        ends joydemo at once, as Ctrl+C ends any other program (status 130, mode back)."""
        self.pane.send_keys("C-c")
        self.pane.send_keys("C-c")
        self.assertEqual(self.exit_status(), 130)
        self.pane.wait_for_lines(lambda rows: AFTER in rows, "the shell to go on")
        self.assertEqual(self.read_file("joydemo.stty_before"),
                         self.read_file("joydemo.stty_after1"))

    def assert_ended_and_restored(self):
        """Status 0, and the terminal as joydemo found it: the screen as before with the
        next line under it, cursor shown, full-screen view left, colours and mode back."""
        self.assertEqual(self.exit_status(), 0)
        rows = self.pane.wait_for_lines(lambda rows: AFTER in rows, "the shell to go on")
        self.assertEqual(rows[:2], [BEFORE, AFTER], self.pane.dump())
        self.assertTrue(all(row == "" for row in rows[2:]), self.pane.dump())
        self.assertEqual(self.pane.info("alternate_on"), "0")
        self.assertEqual(self.pane.info("cursor_flag"), "1")
        after_line = self.pane.styled()[1]
        self.assertTrue(all(cell.fg is None and cell.bg is None and not cell.bold and not cell.blink
                            for cell in after_line), "colours left set after the end")
        self.assertEqual(self.read_file("joydemo.stty_before"),
                         self.read_file("joydemo.stty_after1"))

    # --- driving the calibration -------------------------------------------------

    def wait_screen(self, expected, description):
        return self.pane.wait_for_lines(lambda rows: rows == expected, description)

    def calibrate(self, upper_left=(-EXTREME, -EXTREME), lower_right=(EXTREME, EXTREME)):
        """Confirms both positions, with the stick at the two positions given; the check
        comes next."""
        self.stick.set(x=upper_left[0], y=upper_left[1])
        self.stick.press_and_release()
        self.pane.wait_for_row(11, LOWER_RIGHT[0])
        self.stick.set(x=lower_right[0], y=lower_right[1])
        self.stick.press_and_release()

    def finish_calibration(self):
        """Through the confirmation to the help screen, with a centred stick."""
        self.wait_screen(calibration_screen(3, height=self.height), "the confirmation")
        self.stick.centre()
        self.stick.press_and_release()
        return self.pane.wait_for_lines(lambda rows: help_rows(rows) and rows[9][19:20] == "@",
                                        "the help screen with the figure")

    def wait_figure_at(self, row, column):
        """Until the "@" shows there and nowhere else: every cell it left was blanked."""
        wait_for(lambda: self.pane.find("@") == [(row, column)],
                 f"the figure alone at row {row}, column {column}", on_timeout=self.pane.dump)


class JoydemoEventDeviceTest(JoydemoTerminalTest):
    """joydemo in a private mount namespace whose /dev/input holds the event nodes the
    test plugs in (self.devices, an InputNamespace); skipped, with the reason, where that
    cannot be had (not root, no FUSE, fake_input_fs not built)."""

    def setUp(self):
        super().setUp()
        filesystem = program_path("fake_input_fs")
        reason = unavailable_reason(filesystem)
        if reason:
            self.skipTest(reason)
        self.devices = InputNamespace(self.work_dir, filesystem)
        self.addCleanup(self.devices.close)

    def start(self, env=None):
        """joydemo in a tmux server started inside the namespace, looking for its stick by
        itself: no JOYDEMO_DEVICE, and an XDG_RUNTIME_DIR of its own so that no joypad
        FIFO of another test is found (`env` adds to or overrides these)."""
        env = {"JOYDEMO_DEVICE": None, "XDG_RUNTIME_DIR": self.work_dir, **(env or {})}
        command = write_session_script(self.work_dir, "joydemo", [self.joydemo], env)
        self.server = TmuxServer(self.width, self.height, command, self.work_dir,
                                 launcher=self.devices.command())
        self.addCleanup(self.server.close)
        self.pane = self.server.pane()


class FedStick:
    """An event device plugged in as /dev/input/`node` and moved by feeding it records.
    Positions are -1 (minimum), 0 (middle) and 1 (maximum) of each axis's range; fire 1
    and fire 2 are the device's first two buttons."""

    def __init__(self, devices, node, device):
        self.devices, self.node, self.device = devices, node, device
        self.buttons = sorted(device.keys)[:2]
        devices.plug(node, device)

    def value(self, code, position):
        minimum, maximum = self.device.axes[code][:2]
        return {-1: minimum, 0: (minimum + maximum) // 2, 1: maximum}[position]

    def move(self, x=None, y=None):
        self.devices.feed(self.node, report(*[(EV_ABS, code, self.value(code, position))
                                              for code, position in ((ABS_X, x), (ABS_Y, y))
                                              if position is not None]))

    def set_buttons(self, fire_1=None, fire_2=None):
        self.devices.feed(self.node, report(*[(EV_KEY, code, int(pressed))
                                              for code, pressed in zip(self.buttons,
                                                                       (fire_1, fire_2))
                                              if pressed is not None]))

    def set_for_the_poll(self, **buttons):
        """Buttons set and kept so for a finger's press or pause: joydemo sees them only
        as its 18.2 Hz poll finds them. The stimulus's length, not a wait for joydemo."""
        self.set_buttons(**buttons)
        time.sleep(PRESS_S)

    def press_and_release(self):
        self.set_for_the_poll(fire_1=True)
        self.set_for_the_poll(fire_1=False)


class EventDeviceTerminalTest(JoydemoEventDeviceTest):
    """joydemo in a pane of the namespace, driven by a FedStick."""

    def calibrate(self, stick):
        """Through both corners and the confirmation to the figure on the help screen."""
        self.wait_screen(calibration_screen(1), "the calibration screen")
        stick.move(x=-1, y=-1)
        stick.press_and_release()
        self.pane.wait_for_row(11, LOWER_RIGHT[0])
        self.confirm_lower_right_and_centre(stick)

    def confirm_lower_right_and_centre(self, stick):
        """From the lower right's prompt through the confirmation to the figure on the
        help screen."""
        stick.move(x=1, y=1)
        stick.press_and_release()
        self.wait_screen(calibration_screen(3), "the confirmation")
        stick.move(x=0, y=0)
        stick.press_and_release()
        self.pane.wait_for_lines(lambda rows: help_rows(rows) and rows[9][19:20] == "@",
                                 "the help screen with the figure")

    def figure(self):
        found = self.pane.find("@")
        return found[0] if len(found) == 1 else None

    def joydemo_pid(self):
        path = os.path.join(self.work_dir, "joydemo.pid")
        wait_for(lambda: os.path.exists(path), "joydemo to start")
        return int(self.read_file("joydemo.pid"))


class FigureOnTheStick:
    """The stick found among the devices, calibrated, moving the figure in every
    direction, fire 1 colour, fire 2 character, both the end. Each row of the table is a
    class: its devices by node, the node driven, and what joydemo is told."""

    devices_by_node = {}
    driven = None
    env = {}

    def test_calibrated_moved_and_ended_by_both_buttons(self):
        for node, device in self.devices_by_node.items():
            if node != self.driven:
                self.devices.plug(node, device)
        stick = FedStick(self.devices, self.driven, self.devices_by_node[self.driven])
        self.start(self.env)
        self.calibrate(stick)

        stick.move(x=1)
        self.wait_figure_at(10, 80)
        stick.move(x=0, y=1)
        self.wait_figure_at(25, 80)
        stick.move(x=-1, y=-1)
        self.wait_figure_at(1, 1)
        stick.move(x=0, y=0)

        stick.set_buttons(fire_1=True)
        wait_for(lambda: pc_foreground(self.pane.cell(1, 1)) not in (YELLOW, None),
                 "a new colour of the figure", on_timeout=self.pane.dump)
        # Let go for long enough that no pass can find button 1 still down beside button 2.
        stick.set_for_the_poll(fire_1=False)
        stick.set_buttons(fire_2=True)
        wait_for(lambda: self.pane.lines()[0][:1] not in ("@", ""), "a new figure",
                 on_timeout=self.pane.dump)
        stick.set_for_the_poll(fire_2=False)

        stick.set_buttons(fire_1=True, fire_2=True)
        self.assert_ended_and_restored()


class EventDeviceRunTest(JoydemoEventDeviceTest):
    """joydemo run in the namespace with pipes for its standard streams."""

    def run_joydemo(self, *arguments, stdin=b""):
        env = {key: value for key, value in os.environ.items() if key != "JOYDEMO_DEVICE"}
        env["XDG_RUNTIME_DIR"] = self.work_dir
        return subprocess.run(self.devices.command(self.joydemo, *arguments), input=stdin,
                              capture_output=True, env=env, timeout=PROGRAM_TIMEOUT_S)

    def plug_all(self, devices):
        for number, device in enumerate(devices):
            self.devices.plug(f"event{number}", device)


class JoypadTest(unittest.TestCase):
    def setUp(self):
        self.joypad = program_path("joypad")
        self.work_dir = tempfile.mkdtemp(prefix="joypad-e2e-")
        self.addCleanup(shutil.rmtree, self.work_dir, True)
        self.fifo = os.path.join(self.work_dir, "pad")
        self.ended = set()

    def read_file(self, name):
        with open(os.path.join(self.work_dir, name), encoding="utf-8") as source:
            return source.read()

    def exit_status(self, name, run=1, pane=None):
        path = os.path.join(self.work_dir, f"{name}.status{run}")
        wait_for(lambda: os.path.exists(path), f"{name} to end",
                 on_timeout=pane.dump if pane else None)
        return int(self.read_file(f"{name}.status{run}"))

    def joydemo_plays_the_recording(self):
        """joydemo started on the FIFO now gets the whole of calibrate_move_end.js: the
        figure ends in the bottom right corner and both buttons end joydemo."""
        command = write_session_script(self.work_dir, "joydemo", [program_path("joydemo")],
                                       {"JOYDEMO_DEVICE": self.fifo})
        server = TmuxServer(80, 25, command, self.work_dir)
        self.addCleanup(server.close)
        demo = server.pane()
        wait_for(lambda: demo.find("@") == [(25, 80)], "the figure at the bottom right",
                 timeout_s=40, on_timeout=demo.dump)
        self.assertEqual(self.exit_status("joydemo", 1, demo), 0)
