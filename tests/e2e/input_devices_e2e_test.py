"""The test input devices themselves: event nodes served by fake_input_fs over
/dev/input in a private mount namespace answer a reader there as a kernel's nodes do
(the evdev ioctls, records through poll and blocking reads, ENODEV and a hang-up after
an unplug, inotify on plug-in and unplug, the ways a description makes a node fail or
lie), and a program in a tmux pane there runs on the namespace's own terminals.
Skipped, with the reason, where FUSE or namespaces cannot be had."""

import os
import select
import shutil
import tempfile
import unittest

from base_cases import JoydemoEventDeviceTest, program_path
from input_devices import EventDevice, InputNamespace, Probe, unavailable_reason
from input_event import (ABS_X, ABS_Y, BTN_EAST, BTN_SOUTH, BUS_USB, EV_ABS, EV_KEY, EV_MSC,
                         EV_REL, EV_SYN, EV_VERSION, EVIOCGABS, EVIOCGBIT, EVIOCGID, EVIOCGKEY,
                         EVIOCGNAME, EVIOCGPHYS, EVIOCGUNIQ, EVIOCGVERSION, KEY_CNT,
                         RECORD_SIZE, SYN_DROPPED, SYN_REPORT, ABSINFO, INPUT_ID, bits,
                         input_record, input_records, report)
from screens import NO_JOYSTICK

IN_CREATE, IN_DELETE = 0x100, 0x200
STICK_RANGE = (-32768, 32767, 16, 128, 0, 0)
PAD = EventDevice("Test Pad", bus=BUS_USB, vendor=0x045E, product=0x028E, version=0x0110,
                  phys="usb-0000:00:14.0-2/input0", keys=(BTN_SOUTH, BTN_EAST),
                  axes={ABS_X: STICK_RANGE, ABS_Y: STICK_RANGE[:5] + (-7,)})
READ_SIZE = 64 * RECORD_SIZE
POLL_WAIT_MS = 20000


class ServedNodes(unittest.TestCase):
    def setUp(self):
        filesystem = program_path("fake_input_fs")
        reason = unavailable_reason(filesystem)
        if reason:
            self.skipTest(reason)
        work_dir = tempfile.mkdtemp(prefix="input-devices-e2e-")
        self.addCleanup(shutil.rmtree, work_dir, True)
        self.devices = InputNamespace(work_dir, filesystem)
        self.addCleanup(self.devices.close)
        self.probe = Probe(self.devices)
        self.addCleanup(self.probe.close)

    def open(self, name, nonblock=True):
        answer = self.probe.call("open", f"/dev/input/{name}", nonblock)
        self.assertIn("fd", answer, f"opening {name}: {answer}")
        return answer["fd"]

    def ioctl(self, fd, request, size):
        answer = self.probe.call("ioctl", fd, request, size)
        self.assertNotIn("errno", answer)
        return answer["result"], bytes.fromhex(answer["data"])

    def test_a_pad_answers_the_evdev_ioctls(self):
        self.devices.plug("event0", PAD)
        fd = self.open("event0")
        result, version = self.ioctl(fd, EVIOCGVERSION, 4)
        self.assertEqual((result, int.from_bytes(version, "little")), (0, EV_VERSION))
        self.assertEqual(INPUT_ID.unpack(self.ioctl(fd, EVIOCGID, INPUT_ID.size)[1]),
                         (BUS_USB, 0x045E, 0x028E, 0x0110))
        self.assertEqual(self.ioctl(fd, EVIOCGNAME(256), 256), (9, b"Test Pad\0" + bytes(247)))
        self.assertEqual(self.ioctl(fd, EVIOCGPHYS(256), 256)[0], 26)
        self.assertEqual(self.probe.call("ioctl", fd, EVIOCGUNIQ(256), 256), {"errno": "ENOENT"})
        self.assertEqual(bits(self.ioctl(fd, EVIOCGBIT(0, 4), 4)[1]), {EV_SYN, EV_KEY, EV_ABS})
        result, keys = self.ioctl(fd, EVIOCGBIT(EV_KEY, KEY_CNT // 8), KEY_CNT // 8)
        self.assertEqual((result, bits(keys)), (KEY_CNT // 8, {BTN_SOUTH, BTN_EAST}))
        self.assertEqual(bits(self.ioctl(fd, EVIOCGBIT(EV_ABS, 8), 8)[1]), {ABS_X, ABS_Y})
        self.assertEqual(bits(self.ioctl(fd, EVIOCGBIT(EV_REL, 8), 8)[1]), set())
        value, *limits = ABSINFO.unpack(self.ioctl(fd, EVIOCGABS(ABS_Y), ABSINFO.size)[1])
        self.assertEqual((value, *limits), (-7, -32768, 32767, 16, 128, 0))
        self.assertEqual(bits(self.ioctl(fd, EVIOCGKEY(96), 96)[1]), set())

    def test_fed_records_wake_a_reader_in_poll_and_a_blocking_read(self):
        self.devices.plug("event0", PAD)
        polled, blocking = self.open("event0"), self.open("event0", nonblock=False)
        self.assertEqual(self.probe.call("read", polled, READ_SIZE), {"errno": "EAGAIN"})
        self.probe.send("poll", polled, POLL_WAIT_MS)
        self.devices.feed("event0", report((EV_ABS, ABS_X, 32767), (EV_KEY, BTN_SOUTH, 1)))
        self.assertTrue(self.probe.answer()["revents"] & select.POLLIN)
        expected = [(EV_ABS, ABS_X, 32767), (EV_KEY, BTN_SOUTH, 1), (EV_SYN, SYN_REPORT, 0)]
        data = bytes.fromhex(self.probe.call("read", polled, READ_SIZE)["data"])
        self.assertEqual(input_records(data), expected)
        # Each open file has its own queue: the other reader gets the same records.
        self.assertEqual(input_records(bytes.fromhex(
            self.probe.call("read", blocking, READ_SIZE)["data"])), expected)
        self.probe.send("read", blocking, READ_SIZE)
        self.devices.feed("event0", report((EV_KEY, BTN_SOUTH, 0)))
        released = [(EV_KEY, BTN_SOUTH, 0), (EV_SYN, SYN_REPORT, 0)]
        self.assertEqual(input_records(bytes.fromhex(self.probe.answer()["data"])), released)
        self.assertEqual(input_records(bytes.fromhex(
            self.probe.call("read", polled, READ_SIZE)["data"])), released)
        # A packet without its SYN_REPORT is not handed out yet: evdev gives whole packets.
        self.devices.feed("event0", input_record(EV_ABS, ABS_Y, 5))
        self.assertEqual(self.probe.call("read", polled, READ_SIZE), {"errno": "EAGAIN"})

    def test_an_unplug_hangs_up_its_readers(self):
        self.devices.plug("event0", PAD)
        fd = self.open("event0")
        self.probe.send("poll", fd, POLL_WAIT_MS)
        self.devices.unplug("event0")
        revents = self.probe.answer()["revents"]
        self.assertEqual(revents & (select.POLLHUP | select.POLLERR),
                         select.POLLHUP | select.POLLERR)
        self.assertEqual(self.probe.call("read", fd, READ_SIZE), {"errno": "ENODEV"})
        self.assertEqual(self.probe.call("ioctl", fd, EVIOCGVERSION, 4), {"errno": "ENODEV"})
        self.assertEqual(self.probe.call("open", "/dev/input/event0", True), {"errno": "ENOENT"})

    def test_inotify_sees_a_plug_in_and_an_unplug(self):
        watch = self.probe.call("watch", "/dev/input")["fd"]
        self.devices.plug("event3", PAD)
        self.assertEqual(self.probe.call("changes", watch, POLL_WAIT_MS)["changes"],
                         [[IN_CREATE, "event3"]])
        self.assertEqual(os.listdir(self.devices.path("")), ["event3"])
        self.devices.unplug("event3")
        self.assertEqual(self.probe.call("changes", watch, POLL_WAIT_MS)["changes"],
                         [[IN_DELETE, "event3"]])

    def test_syn_dropped_leaves_the_new_state_to_the_ioctls(self):
        self.devices.plug("event0", PAD)
        fd = self.open("event0")
        self.devices.feed("event0", report((EV_ABS, ABS_X, 100))
                          + input_record(EV_KEY, BTN_SOUTH, 1) + input_record(EV_SYN, SYN_DROPPED, 0)
                          + report((EV_ABS, ABS_Y, 200)))
        data = bytes.fromhex(self.probe.call("read", fd, READ_SIZE)["data"])
        self.assertEqual(input_records(data), [(EV_SYN, SYN_DROPPED, 0), (EV_ABS, ABS_Y, 200),
                                               (EV_SYN, SYN_REPORT, 0)])
        self.assertEqual(bits(self.ioctl(fd, EVIOCGKEY(96), 96)[1]), {BTN_SOUTH})
        self.assertEqual(ABSINFO.unpack(self.ioctl(fd, EVIOCGABS(ABS_X), ABSINFO.size)[1])[0], 100)

    def test_failure_modes(self):
        self.devices.plug("event0", EventDevice("Broken", keys=(BTN_SOUTH,), ioctl_error="EIO"))
        self.devices.plug("event1", EventDevice("Locked", keys=(BTN_SOUTH,), open_error="EACCES"))
        self.devices.plug("event2", EventDevice("Flood", misc=(4,),
                                                flood=[(EV_MSC, 4, 9), (EV_SYN, SYN_REPORT, 0)]))
        broken = self.open("event0")
        for request, size in ((EVIOCGVERSION, 4), (EVIOCGNAME(256), 256), (EVIOCGBIT(0, 8), 8)):
            self.assertEqual(self.probe.call("ioctl", broken, request, size), {"errno": "EIO"})
        self.assertEqual(self.probe.call("open", "/dev/input/event1", True), {"errno": "EACCES"})
        flood = self.open("event2")
        for _ in range(3):
            self.assertTrue(self.probe.call("poll", flood, 0)["revents"] & select.POLLIN)
            data = bytes.fromhex(self.probe.call("read", flood, 10 * RECORD_SIZE)["data"])
            self.assertEqual(input_records(data), [(EV_MSC, 4, 9), (EV_SYN, SYN_REPORT, 0)] * 5)

    def test_liars_and_a_node_that_fails_a_few_reads(self):
        self.devices.plug("event0", EventDevice("Liar", keys=(BTN_SOUTH,), lie_readable=True))
        self.devices.plug("event1", EventDevice("Dribbler", keys=(BTN_SOUTH,), dribble=5))
        self.devices.plug("event2", EventDevice("Faltering", keys=(BTN_SOUTH,),
                                                read_errors=("EIO", 2)))
        # Readable by its poll, empty to its read; what is fed still comes through.
        liar = self.open("event0")
        self.assertTrue(self.probe.call("poll", liar, 0)["revents"] & select.POLLIN)
        self.assertEqual(self.probe.call("read", liar, READ_SIZE), {"errno": "EAGAIN"})
        self.devices.feed("event0", report((EV_KEY, BTN_SOUTH, 1)))
        self.assertEqual(input_records(bytes.fromhex(
            self.probe.call("read", liar, READ_SIZE)["data"])),
            [(EV_KEY, BTN_SOUTH, 1), (EV_SYN, SYN_REPORT, 0)])
        self.assertTrue(self.probe.call("poll", liar, 0)["revents"] & select.POLLIN)
        # Five bytes a read, however much is asked for or fed, and readable for ever.
        dribbler = self.open("event1", nonblock=False)
        self.devices.feed("event1", report((EV_KEY, BTN_SOUTH, 1)))
        for _ in range(6):
            self.assertTrue(self.probe.call("poll", dribbler, 0)["revents"] & select.POLLIN)
            self.assertEqual(self.probe.call("read", dribbler, READ_SIZE), {"data": "00" * 5})
        # The failures are the node's: one reader takes the first, another the second.
        first, second = self.open("event2"), self.open("event2")
        self.assertEqual(self.probe.call("read", first, READ_SIZE), {"errno": "EIO"})
        self.assertEqual(self.probe.call("read", second, READ_SIZE), {"errno": "EIO"})
        self.assertEqual(self.probe.call("read", first, READ_SIZE), {"errno": "EAGAIN"})
        self.devices.feed("event2", report((EV_KEY, BTN_SOUTH, 1)))
        for fd in (first, second):
            self.assertEqual(input_records(bytes.fromhex(
                self.probe.call("read", fd, READ_SIZE)["data"])),
                [(EV_KEY, BTN_SOUTH, 1), (EV_SYN, SYN_REPORT, 0)])


class ProgramInTheNamespace(JoydemoEventDeviceTest):
    def test_joydemo_runs_in_a_pane_there_and_finds_no_stick(self):
        self.start()
        self.pane.wait_for_lines(lambda rows: rows[1:3] == NO_JOYSTICK, "the no-joystick text")


if __name__ == "__main__":
    unittest.main()
