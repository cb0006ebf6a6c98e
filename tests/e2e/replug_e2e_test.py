"""joydemo keeping to its pad while the machine changes around it: pedals without a
button ahead of the pad, the pad plugged in again at another port (past a second pad of
its model that was there already, past pads of another serial number), the pad named
through a link as udev makes them, made anew after or before its node, and what --list
says when it takes no joystick or finds no event node. Skipped, with the reason, where
FUSE or namespaces cannot be had."""

import os
import subprocess
import time
import unittest

from base_cases import (EventDeviceRunTest, EventDeviceTerminalTest, FedStick, FigureOnTheStick,
                        text_lines)
from input_devices import EventDevice
from input_event import ABS_BRAKE, ABS_GAS, ABS_RZ, ABS_X, ABS_Y, ABS_Z, BUS_USB
from sample_devices import (ABSURD, ABSURD_REASON, BYTE_STICK, NON_JOYSTICKS,
                            NON_JOYSTICK_REASONS, PAD, axis)
from screens import NO_JOYSTICK, STICK_HINT

# Long enough for joydemo to see an unplug or a plug-in and to take a wrong device if it
# would; a wrong one then moves the figure within a pass or two.
STANDING_S = 1.0
NO_BUTTON = " hat keinen Knopf, der die Kalibrierung bestätigen könnte, ist also kein Joystick."
NONE_IS_A_JOYSTICK = "Keiner davon ist ein Joystick: joydemo nähme den Weg ohne Joystick."

# Axes enough for a stick, but nothing to press.
PEDALS = EventDevice("Test Pedals", bus=BUS_USB, vendor=0x046D, product=0xC298,
                     axes={code: axis(0, 255) for code in (ABS_X, ABS_Y, ABS_Z)})
RACING_PEDALS = EventDevice("Test Racing Pedals", bus=BUS_USB, vendor=0x044F, product=0xB65E,
                            axes={code: axis(0, 1023) for code in
                                  (ABS_X, ABS_Y, ABS_RZ, ABS_GAS, ABS_BRAKE)})


def pad(port, serial=None):
    """A pad of PAD's model (name, bus, vendor, product) at USB port `port` (PAD's is 2),
    with the serial number `serial` where one is given."""
    bus, vendor, product, version = PAD.id
    return EventDevice(PAD.name, bus=bus, vendor=vendor, product=product, version=version,
                       phys=f"usb-0000:00:14.0-{port}/input0", uniq=serial, keys=PAD.keys,
                       axes=PAD.axes)


def listed(number, device, said):
    """What --list says of /dev/input/event`number`."""
    bus, vendor, product, _ = device.id
    return (f'joydemo: /dev/input/event{number} ("{device.name}", Bus {bus:#x}, Hersteller'
            f" {vendor:#x}, Produkt {product:#x}){said}")


class PadBehindPedals(FigureOnTheStick, EventDeviceTerminalTest):
    devices_by_node = {"event0": PEDALS, "event1": RACING_PEDALS, "event2": PAD}
    driven = "event2"


class PadPluggedInAgainWherever:
    """The pad joydemo reads at event0 is lost; devices that are not it come, or were
    there already, and are moved without moving the figure; then the pad comes back at
    a node and port of its own and moves it. Each row of the table is a class."""

    lost = PAD
    there_before = []
    plugged_while_read = []
    plugged_after = []
    back = None

    def test_only_the_pad_lost_is_taken_up_again(self):
        stick = FedStick(self.devices, "event0", self.lost)
        nodes = (f"event{number}" for number in range(1, 32))
        others = [FedStick(self.devices, next(nodes), device) for device in self.there_before]
        self.start()
        self.calibrate(stick)
        if self.plugged_while_read:
            others += [FedStick(self.devices, next(nodes), device)
                       for device in self.plugged_while_read]
            self.assert_figure_stands(others)
        self.devices.unplug("event0")
        others += [FedStick(self.devices, next(nodes), device) for device in self.plugged_after]
        self.assert_figure_stands(others)

        stick = FedStick(self.devices, next(nodes), self.back)
        stick.move(x=1)
        self.wait_figure_at(10, 80)
        stick.set_buttons(fire_1=True, fire_2=True)
        self.assert_ended_and_restored()

    def assert_figure_stands(self, others):
        # Through the corners, so that whichever one joydemo took moves the figure away;
        # each ends in the upper left, where a late take would lead it.
        for step in range(4):
            for other in others:
                other.move(x=(-1) ** step, y=(-1) ** step)
            time.sleep(STANDING_S / 4)
            self.assertEqual(self.figure(), (10, 20),
                             f"a device other than the pad moved the figure\n{self.pane.dump()}")


class PadAtAnotherPort(PadPluggedInAgainWherever, EventDeviceTerminalTest):
    back = pad(4)


class SecondPadOfTheModelThereBefore(PadPluggedInAgainWherever, EventDeviceTerminalTest):
    # Indistinguishable from the pad but for its port, and it was not the one lost.
    there_before = [pad(3)]
    back = pad(4)


class SecondPadOfTheModelPluggedInWhileRead(PadPluggedInAgainWherever,
                                            EventDeviceTerminalTest):
    # It neither takes over from the pad read nor stands in for it once that is lost.
    plugged_while_read = [pad(3)]
    back = pad(4)


class PadOfAnotherSerialNumber(PadPluggedInAgainWherever, EventDeviceTerminalTest):
    # One at the port the pad left, one at a port of its own: neither is the pad.
    lost = pad(2, serial="TP-0001")
    there_before = [pad(3, serial="TP-0002")]
    plugged_after = [pad(2, serial="TP-0003"), pad(5, serial="TP-0004")]
    back = pad(6, serial="TP-0001")


class PadNamedThroughALink:
    """JOYDEMO_DEVICE names a link as udev makes them in /dev/input/by-id (here in the
    test's own directory, which the namespace shares); the pad is lost and its link
    goes, then both come back at another node. Each row of the table is a class: whether
    the new link comes before its node."""

    link_first = False

    def test_followed_to_the_node_the_link_names_anew(self):
        os.mkdir(os.path.join(self.work_dir, "by-id"))
        link = os.path.join(self.work_dir, "by-id", "usb-Test_Pad-event-joystick")
        os.symlink("/dev/input/event3", link)
        # Found first were the link not followed.
        self.devices.plug("event0", BYTE_STICK)
        stick = FedStick(self.devices, "event3", PAD)
        seen = subprocess.run(self.devices.command("readlink", "-e", link), capture_output=True,
                              text=True, check=False)
        self.assertEqual(seen.stdout, "/dev/input/event3\n", "the namespace does not see the link")
        self.start({"JOYDEMO_DEVICE": link})
        self.calibrate(stick)

        self.devices.unplug("event3")
        os.unlink(link)
        if self.link_first:
            os.symlink("/dev/input/event7", link)
            stick = FedStick(self.devices, "event7", PAD)
        else:
            stick = FedStick(self.devices, "event7", PAD)
            os.symlink("/dev/input/event7", link)
        stick.move(x=1)
        self.wait_figure_at(10, 80)
        stick.set_buttons(fire_1=True, fire_2=True)
        self.assert_ended_and_restored()


class LinkMadeAfterItsNode(PadNamedThroughALink, EventDeviceTerminalTest):
    pass


class LinkMadeBeforeItsNode(PadNamedThroughALink, EventDeviceTerminalTest):
    link_first = True


class ReportAndListOfNonJoysticks(EventDeviceRunTest):
    def test_pedals_reported_as_having_no_button(self):
        self.plug_all([PEDALS, RACING_PEDALS])
        result = self.run_joydemo(stdin=b"x")
        self.assertEqual((result.returncode, text_lines(result.stdout)), (0, NO_JOYSTICK),
                         result.stderr)
        self.maxDiff = None
        self.assertEqual(text_lines(result.stderr), [
            f'joydemo: /dev/input/event0 ("{PEDALS.name}"){NO_BUTTON}',
            f'joydemo: /dev/input/event1 ("{RACING_PEDALS.name}"){NO_BUTTON}',
            "joydemo: /dev/input/js0 bis /dev/input/js31 gibt es nicht.",
            f"joydemo: {self.work_dir}/joypad gibt es nicht.", STICK_HINT])

    def test_list_names_each_device_with_its_bus_vendor_and_product(self):
        # What --list says after its header, as a table: the devices plugged in from event0
        # on, and what it says of each; then the rest.
        places = ["joydemo: /dev/input/js0 bis /dev/input/js31 gibt es nicht.",
                  f"joydemo: {self.work_dir}/joypad gibt es nicht."]
        cases = {
            "pedals before the pad": ([(PEDALS, NO_BUTTON), (RACING_PEDALS, NO_BUTTON),
                                       (PAD, " ist ein Joystick. Hier liest joydemo.")],
                                      places),
            # No joystick taken: each line still names the device and its bus, vendor and
            # product.
            "no joystick": ([*zip(NON_JOYSTICKS, NON_JOYSTICK_REASONS), (ABSURD, ABSURD_REASON),
                             (PEDALS, NO_BUTTON), (RACING_PEDALS, NO_BUTTON)],
                            places + [NONE_IS_A_JOYSTICK, STICK_HINT]),
        }
        self.maxDiff = None
        for name, (plugged, rest) in cases.items():
            with self.subTest(name):
                self.plug_all([device for device, _ in plugged])
                result = self.run_joydemo("--list")
                for number in range(len(plugged)):
                    self.devices.unplug(f"event{number}")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(text_lines(result.stdout), [
                    "joydemo sucht den Joystick hier, in dieser Reihenfolge:",
                    *[listed(number, device, said)
                      for number, (device, said) in enumerate(plugged)], *rest])

    def test_list_without_any_event_node(self):
        result = self.run_joydemo("--list")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(text_lines(result.stdout), [
            "joydemo sucht den Joystick hier, in dieser Reihenfolge:",
            "joydemo: /dev/input hat keine Event-Geräte (event0, event1, ...).",
            "joydemo: /dev/input/js0 bis /dev/input/js31 gibt es nicht.",
            f"joydemo: {self.work_dir}/joypad gibt es nicht.",
            NONE_IS_A_JOYSTICK, STICK_HINT])


if __name__ == "__main__":
    unittest.main()
