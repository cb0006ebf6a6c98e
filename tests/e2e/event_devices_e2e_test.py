"""joydemo on event devices that answer the real ioctls (fake_input_fs over /dev/input in
a private mount namespace), found by itself as on a user's machine: a pad behind a
keyboard, an accelerometer and a mouse, a stick of another range, a node named in
JOYDEMO_DEVICE, a pad unplugged and plugged in again, SYN_DROPPED, a flood, devices that
are no joystick and what the report and --list say of them. Skipped, with the reason,
where FUSE or namespaces cannot be had."""

import os
import subprocess
import time
import unittest

from base_cases import JoydemoEventDeviceTest, cpu_seconds
from input_devices import EventDevice
from input_event import (ABS_X, ABS_Y, ABS_Z, BTN_EAST, BTN_LEFT, BTN_RIGHT, BTN_SOUTH,
                         BTN_THUMB, BTN_TRIGGER, BUS_BLUETOOTH, BUS_USB, EV_ABS, EV_KEY, EV_MSC,
                         EV_SYN, INPUT_PROP_ACCELEROMETER, KEY_A, KEY_ESC, KEY_Z, MSC_SCAN, REL_X,
                         REL_Y, SYN_DROPPED, SYN_REPORT, input_record, report)
from screens import LOWER_RIGHT, NO_JOYSTICK, calibration_screen, help_rows
from session_script import AFTER
from tmux_pane import wait_for, pc_foreground
from virtual_stick import PRESS_S

YELLOW = 14
# A program that waits sleeps between the 18.2 Hz ticks; one that reads a device without
# end spins a whole core. The bound lies far from both.
CPU_SHARE_LIMIT = 0.5
CPU_WINDOW_S = 2.0
PROGRAM_TIMEOUT_S = 20.0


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
# A name that, shown from the report later, would clear the screen (U+009B, CSI) and
# turn the rest of its line around (U+202E, the right-to-left override).
MISCHIEVOUS = EventDevice("\u009b2J Keyboard\u202e", keys=KEYBOARD.keys, axes=KEYBOARD.axes)


def text_lines(data):
    """Lines a program wrote into a pipe (code page 437, CR LF)."""
    text = data.decode("cp437")
    if text and not text.endswith("\r\n"):
        raise AssertionError(f"output not ended by CR LF: {text!r}")
    return text.split("\r\n")[:-1]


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


class PadBehindOtherDevices(FigureOnTheStick, EventDeviceTerminalTest):
    devices_by_node = {"event0": KEYBOARD, "event1": ACCELEROMETER, "event2": MOUSE,
                       "event3": PAD}
    driven = "event3"


class StickOfByteRange(FigureOnTheStick, EventDeviceTerminalTest):
    # Its axes run 0..255 where the pad's run ±32767: both read 1..255 after the scaling.
    devices_by_node = {"event0": BYTE_STICK}
    driven = "event0"


class NamedEventNode(FigureOnTheStick, EventDeviceTerminalTest):
    # The pad at event0 would be found first; only the one named is read.
    devices_by_node = {"event0": PAD, "event1": BYTE_STICK}
    driven = "event1"
    env = {"JOYDEMO_DEVICE": "/dev/input/event1"}


class PadPluggedInAgain(EventDeviceTerminalTest):
    def test_followed_to_its_new_node_and_unplugged_reads_buttons_up_and_axes_held(self):
        stick = FedStick(self.devices, "event3", PAD)
        # Samples of 50 ms: a pass of the figure loop takes 0.1 s, so that the figure is
        # still on its way when the pad goes.
        self.start({"JOYDEMO_SAMPLE_US": "50000"})
        self.calibrate(stick)

        stick.move(x=-1)
        stick.set_buttons(fire_1=True)
        wait_for(lambda: (figure := self.figure()) and figure[1] < 19, "the figure on its way",
                 on_timeout=self.pane.dump)
        self.devices.unplug("event3")
        # The axes held: on to the left edge, although no record comes.
        self.wait_figure_at(10, 1)

        def standing():
            # Fire 1 still read down would give the figure a new colour every 0.1 s.
            before = self.pane.cell(10, 1)
            time.sleep(1.0)
            after = self.pane.cell(10, 1)
            return (before.char, before.fg, before.bold) == (after.char, after.fg, after.bold)

        self.assertTrue(standing(), "the buttons of an unplugged pad read down")

        # Another pad first, which is not the one lost; then the same pad at a new node.
        self.devices.plug("event4", EventDevice("Test Pad", bus=BUS_USB, vendor=0x045E,
                                                product=0x02EA, keys=PAD.keys, axes=PAD.axes))
        stick = FedStick(self.devices, "event5", PAD)
        stick.move(x=1)
        wait_for(lambda: (figure := self.figure()) and figure[1] > 1 and figure[0] == 10,
                 "the figure moving again", on_timeout=self.pane.dump)
        stick.set_buttons(fire_1=True, fire_2=True)
        self.assert_ended_and_restored()


class StateLostInAnOverflow(EventDeviceTerminalTest):
    def test_syn_dropped_takes_the_state_the_ioctls_give(self):
        stick = FedStick(self.devices, "event0", PAD)
        self.start()
        self.calibrate(stick)
        # The kernel's queue ran over while the stick went to the lower right: the reader
        # gets only SYN_DROPPED and the last change, the downward one, then asks.
        self.devices.feed("event0", report((EV_ABS, ABS_X, 32767))
                          + input_record(EV_ABS, ABS_Y, 32767)
                          + input_record(EV_SYN, SYN_DROPPED, 0)
                          + report((EV_ABS, ABS_Y, 32767)))
        self.wait_figure_at(25, 80)
        stick.move(x=0, y=0)
        stick.set_buttons(fire_1=True, fire_2=True)
        self.assert_ended_and_restored()


class FloodingPad(EventDeviceTerminalTest):
    def test_a_pad_without_end_leaves_joydemo_responsive(self):
        self.devices.plug("event0", EventDevice(
            "Test Flooding Pad", keys=(BTN_SOUTH, BTN_EAST), misc=(MSC_SCAN,),
            axes={ABS_X: PAD_AXIS, ABS_Y: PAD_AXIS},
            flood=[(EV_MSC, MSC_SCAN, 9), (EV_SYN, SYN_REPORT, 0)]))
        self.start()
        self.wait_screen(calibration_screen(1), "the calibration screen")
        pid = self.joydemo_pid()
        start_cpu, start = cpu_seconds(pid), time.monotonic()
        time.sleep(CPU_WINDOW_S)  # the window measured over, not a wait for joydemo
        share = (cpu_seconds(pid) - start_cpu) / (time.monotonic() - start)
        self.assertLess(share, CPU_SHARE_LIMIT, f"joydemo took {share:.0%} of a core")
        # The first Ctrl+C waits for a text that the wait for a button never writes; the
        # second ends the program at once, as Ctrl+C ends any other.
        self.pane.send_keys("C-c")
        self.pane.send_keys("C-c")
        self.assertEqual(self.exit_status(), 130)
        self.pane.wait_for_lines(lambda rows: AFTER in rows, "the shell to go on")
        self.assertEqual(self.read_file("joydemo.stty_before"),
                         self.read_file("joydemo.stty_after1"))


class ReportAndList(JoydemoEventDeviceTest):
    """joydemo run in the namespace with pipes for its standard streams."""

    def run_joydemo(self, *arguments, stdin=b""):
        env = {key: value for key, value in os.environ.items() if key != "JOYDEMO_DEVICE"}
        env["XDG_RUNTIME_DIR"] = self.work_dir
        return subprocess.run(self.devices.command(self.joydemo, *arguments), input=stdin,
                              capture_output=True, env=env, timeout=PROGRAM_TIMEOUT_S)

    def plug_all(self, devices):
        for number, device in enumerate(devices):
            self.devices.plug(f"event{number}", device)

    def test_no_joystick_names_each_device_and_why(self):
        # What stderr says after each node's path, as a table.
        cases = list(zip(NON_JOYSTICKS, [f' ("{device.name}"){reason}' for device, reason
                                         in zip(NON_JOYSTICKS, NON_JOYSTICK_REASONS)])) + [
            # Its queries fail, so it says neither its name nor what it can do.
            (BROKEN, " sagt nicht, was es kann: seine Abfragen schlagen fehl."),
            (ABSURD, f' ("{ABSURD.name}") meldet für eine Achse einen Bereich ohne Sinn (das'
                     " Minimum nicht unter dem Maximum)."),
            (LOCKED, " darf nicht gelesen werden. Eingabegeräte gehören meist der Gruppe"
                     " input: sudo usermod -aG input $USER, dann neu anmelden; oder joydemo in"
                     " einer Anmeldung am Rechner selbst starten, der die Joysticks zugeteilt"
                     " sind."),
            # Each control one "?", into the pipe as at a terminal.
            (MISCHIEVOUS, ' ("?2J Keyboard?") ist ein Keyboard, kein Joystick.')]
        self.plug_all([device for device, _ in cases])
        result = self.run_joydemo(stdin=b"x")
        self.assertEqual((result.returncode, text_lines(result.stdout)), (0, NO_JOYSTICK),
                         result.stderr)
        self.maxDiff = None
        self.assertEqual(text_lines(result.stderr),
                         [f"joydemo: /dev/input/event{number}{said}"
                          for number, (_, said) in enumerate(cases)]
                         + ["joydemo: /dev/input/js0 bis /dev/input/js31 gibt es nicht.",
                            f"joydemo: {self.work_dir}/joypad gibt es nicht."])

    def test_list_shows_every_place_and_the_one_taken(self):
        # Those that are none, then one not taken for its range, then the pad, the first
        # joystick, then another: each with its name, kind and bus, vendor and product.
        self.plug_all(NON_JOYSTICKS + [ABSURD, PAD, BYTE_STICK])
        result = self.run_joydemo("--list")
        self.assertEqual(result.returncode, 0, result.stderr)
        ids = ["Bus 0x3, Hersteller 0x1234, Produkt 0x1", "Bus 0x5, Hersteller 0x57e, Produkt 0x2009",
               "Bus 0x3, Hersteller 0x46d, Produkt 0xc077", "Bus 0x3, Hersteller 0x0, Produkt 0x0"]
        said = NON_JOYSTICK_REASONS + [" meldet für eine Achse einen Bereich ohne Sinn (das"
                                       " Minimum nicht unter dem Maximum)."]
        self.maxDiff = None
        self.assertEqual(text_lines(result.stdout), [
            "joydemo sucht den Joystick hier, in dieser Reihenfolge:",
            *[f'joydemo: /dev/input/event{number} ("{device.name}", {id_text}){reason}'
              for number, (device, id_text, reason)
              in enumerate(zip(NON_JOYSTICKS + [ABSURD], ids, said))],
            'joydemo: /dev/input/event4 ("Test Pad", Bus 0x3, Hersteller 0x45e, Produkt 0x28e)'
            " ist ein Joystick. Hier liest joydemo.",
            'joydemo: /dev/input/event5 ("Test Stick", Bus 0x3, Hersteller 0x46d, Produkt'
            " 0xc215) ist ein Joystick.",
            "joydemo: /dev/input/js0 bis /dev/input/js31 gibt es nicht.",
            f"joydemo: {self.work_dir}/joypad gibt es nicht."])


if __name__ == "__main__":
    unittest.main()
