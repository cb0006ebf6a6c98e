"""joydemo on event devices that answer the real ioctls (fake_input_fs over /dev/input in
a private mount namespace), found by itself as on a user's machine: a pad behind a
keyboard, an accelerometer and a mouse, a stick of another range, a node named in
JOYDEMO_DEVICE, a pad unplugged and plugged in again, SYN_DROPPED, a flood, devices that
are no joystick and what the report and --list say of them. Skipped, with the reason,
where FUSE or namespaces cannot be had."""

import time
import unittest

from base_cases import (EventDeviceRunTest, EventDeviceTerminalTest, FedStick, FigureOnTheStick,
                        cpu_seconds, text_lines)
from input_devices import EventDevice
from input_event import (ABS_X, ABS_Y, BTN_EAST, BTN_SOUTH, BUS_USB, EV_ABS, EV_MSC, EV_SYN,
                         MSC_SCAN, SYN_DROPPED, SYN_REPORT, input_record, report)
from sample_devices import (ABSURD, ABSURD_REASON, ACCELEROMETER, BROKEN, BYTE_STICK, KEYBOARD,
                            LOCKED, MOUSE, NON_JOYSTICKS, NON_JOYSTICK_REASONS, PAD, PAD_AXIS)
from screens import NO_JOYSTICK, STICK_HINT, calibration_screen
from tmux_pane import wait_for

# A name that, shown from the report later, would clear the screen (U+009B, CSI) and
# turn the rest of its line around (U+202E, the right-to-left override).
MISCHIEVOUS = EventDevice("\u009b2J Keyboard\u202e", keys=KEYBOARD.keys, axes=KEYBOARD.axes)
# A program that waits sleeps between the 18.2 Hz ticks; one that reads a device without
# end spins a whole core. The bound lies far from both.
CPU_SHARE_LIMIT = 0.5
CPU_WINDOW_S = 2.0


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
        self.end_by_two_breaks()


class ReportAndList(EventDeviceRunTest):
    def test_no_joystick_names_each_device_and_why(self):
        # What stderr says after each node's path, as a table.
        cases = list(zip(NON_JOYSTICKS, [f' ("{device.name}"){reason}' for device, reason
                                         in zip(NON_JOYSTICKS, NON_JOYSTICK_REASONS)])) + [
            # Its queries fail, so it says neither its name nor what it can do.
            (BROKEN, " sagt nicht, was es kann: seine Abfragen schlagen fehl."),
            (ABSURD, f' ("{ABSURD.name}"){ABSURD_REASON}'),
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
                            f"joydemo: {self.work_dir}/joypad gibt es nicht.", STICK_HINT])

    def test_list_shows_every_place_and_the_one_taken(self):
        # Those that are none, then one not taken for its range, then the pad, the first
        # joystick, then another: each with its name, kind and bus, vendor and product.
        self.plug_all(NON_JOYSTICKS + [ABSURD, PAD, BYTE_STICK])
        result = self.run_joydemo("--list")
        self.assertEqual(result.returncode, 0, result.stderr)
        ids = ["Bus 0x3, Hersteller 0x1234, Produkt 0x1", "Bus 0x5, Hersteller 0x57e, Produkt 0x2009",
               "Bus 0x3, Hersteller 0x46d, Produkt 0xc077", "Bus 0x3, Hersteller 0x0, Produkt 0x0"]
        said = NON_JOYSTICK_REASONS + [ABSURD_REASON]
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
