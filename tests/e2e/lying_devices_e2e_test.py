"""joydemo on event devices that lie or falter (fake_input_fs over /dev/input in a
private mount namespace): a pad whose poll says readable while its read finds nothing,
and one that gives five bytes a read and never a whole record, each costing no more than
a wake-up a tick and still leaving joydemo to its user; and a pad whose first read fails
with EIO, taken up again at its node. Skipped, with the reason, where FUSE or namespaces
cannot be had."""

import time
import unittest

from base_cases import EventDeviceTerminalTest, FedStick, cpu_seconds, voluntary_switches
from input_devices import EventDevice
from input_event import ABS_X, ABS_Y, BTN_EAST, BTN_SOUTH, BUS_USB
from sample_devices import PAD, PAD_AXIS
from screens import LOWER_RIGHT, calibration_screen
from virtual_stick import PRESS_S

# joydemo waits between the 18.2 Hz ticks. A device that wakes it for nothing without
# end cost a third of a core and 20,000 wake-ups a second; one wake a tick, with its
# reads and polls of the node, stays far under both bounds.
CPU_SHARE_LIMIT = 0.1
WAKE_UPS_PER_S_LIMIT = 60
MEASURE_WINDOW_S = 2.0
# How long a pad that failed a read may stay untaken: it is tried twice a second.
RETAKE_TIMEOUT_S = 20.0


def lying_pad(**lie):
    return EventDevice("Test Lying Pad", bus=BUS_USB, vendor=0x045E, product=0x028E,
                       keys=(BTN_SOUTH, BTN_EAST), axes={ABS_X: PAD_AXIS, ABS_Y: PAD_AXIS},
                       **lie)


class CheapWhileLying:
    """joydemo on a pad that lies, waiting at the calibration screen, costs little: a
    row of the table is a class, with its lie and what still works afterwards."""

    lie = {}

    def still_works(self, stick):
        raise NotImplementedError

    def test_costs_little_and_leaves_joydemo_usable(self):
        stick = FedStick(self.devices, "event0", lying_pad(**self.lie))
        self.start()
        self.wait_screen(calibration_screen(1), "the calibration screen")
        pid = self.joydemo_pid()
        start_cpu, start_switches = cpu_seconds(pid), voluntary_switches(pid)
        start = time.monotonic()
        time.sleep(MEASURE_WINDOW_S)  # the window measured over, not a wait for joydemo
        elapsed = time.monotonic() - start
        share = (cpu_seconds(pid) - start_cpu) / elapsed
        wake_ups = (voluntary_switches(pid) - start_switches) / elapsed
        self.assertLess(share, CPU_SHARE_LIMIT, f"joydemo took {share:.0%} of a core")
        self.assertLess(wake_ups, WAKE_UPS_PER_S_LIMIT,
                        f"joydemo woke {wake_ups:.0f} times a second")
        self.still_works(stick)


class ReadableWithNothingQueued(CheapWhileLying, EventDeviceTerminalTest):
    lie = {"lie_readable": True}

    def still_works(self, stick):
        # Not watched for a tick after each wake for nothing, it is still read at every
        # sample: the records fed come through.
        self.calibrate(stick)


class DribblingBytes(CheapWhileLying, EventDeviceTerminalTest):
    lie = {"dribble": 5}

    def still_works(self, stick):
        # Its records are never read, so no button calibrates it; Ctrl+C ends joydemo as
        # on the flooding pad.
        self.end_by_two_breaks()


class PadThatFailedARead(EventDeviceTerminalTest):
    def test_taken_up_again_calibrated_moved_and_ended(self):
        faltering = EventDevice(PAD.name, bus=BUS_USB, vendor=0x045E, product=0x028E,
                                version=0x0110, phys="usb-0000:00:14.0-2/input0",
                                keys=PAD.keys, axes=PAD.axes, read_errors=("EIO", 1))
        stick = FedStick(self.devices, "event0", faltering)
        self.start()
        self.wait_screen(calibration_screen(1), "the calibration screen")
        # Its first read failed, so a press made before it is read again is missed: the
        # press is the stimulus, made again until joydemo has taken the pad up.
        stick.move(x=-1, y=-1)
        deadline = time.monotonic() + RETAKE_TIMEOUT_S
        while self.pane.lines()[10] != LOWER_RIGHT[0]:
            if time.monotonic() > deadline:
                self.fail(f"the pad not taken up again within {RETAKE_TIMEOUT_S} s\n"
                          + self.pane.dump())
            stick.press_and_release()
            time.sleep(PRESS_S)
        self.confirm_lower_right_and_centre(stick)

        stick.move(x=1)
        self.wait_figure_at(10, 80)
        stick.move(x=0, y=1)
        self.wait_figure_at(25, 80)
        stick.move(x=0, y=0)
        stick.set_buttons(fire_1=True, fire_2=True)
        self.assert_ended_and_restored()


if __name__ == "__main__":
    unittest.main()
