"""joypad playing recordings into joydemo, and recording what it sends."""

import os
import select
import subprocess
import time
import unittest

from base_cases import FIXTURES, JoypadTest, program_path
from js_event import JS_EVENT_AXIS, JS_EVENT_BUTTON, RECORD_SIZE, js_record, js_records
from screens import wait_status
from session_script import write_session_script
from tmux_pane import TmuxServer, wait_for


class Replay(JoypadTest):
    def test_recording_calibrates_moves_and_ends(self):
        # joypad first, alone: it waits for a reader before the recording's clock starts,
        # so a joydemo started any time later sees every press.
        joypad = subprocess.Popen(
            [self.joypad, "--replay", os.path.join(FIXTURES, "calibrate_move_end.js"),
             self.fifo], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, text=True)
        self.addCleanup(lambda: joypad.poll() is None and joypad.kill())
        wait_for(lambda: os.path.exists(self.fifo), "the FIFO")
        time.sleep(1.0)  # a person starting joydemo a while later
        # The recording puts the figure right, then down, into the corner.
        self.joydemo_plays_the_recording()
        out, err = joypad.communicate(timeout=60)
        self.assertEqual((joypad.returncode, err), (0, ""))
        self.assertIn(f"JOYDEMO_DEVICE={self.fifo} {program_path('joydemo')}", out)
        self.assertFalse(os.path.exists(self.fifo))

    def test_a_burst_at_one_moment_reaches_a_slow_reader_whole(self):
        # Records of one time stamp go out in one batch, here more than two pipes full; a
        # reader that lags at first makes the replay wait for room, and the last of the
        # burst is still in the pipe when the centred stick follows.
        burst = b"".join(js_record(5000, (i % 30000) + 1, JS_EVENT_AXIS if i % 3 else
                                   JS_EVENT_BUTTON, i % 2) for i in range(20000))
        recording = os.path.join(self.work_dir, "burst.js")
        with open(recording, "wb") as target:
            target.write(burst)
        joypad = subprocess.Popen([self.joypad, "--replay", recording, self.fifo],
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, text=True)
        self.addCleanup(lambda: joypad.poll() is None and joypad.kill())
        wait_for(lambda: os.path.exists(self.fifo), "the FIFO")
        reader = os.open(self.fifo, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        received = bytearray()
        deadline = time.monotonic() + 60
        reads = 0
        while time.monotonic() < deadline:
            if not select.select([reader], [], [], 1.0)[0]:
                continue
            reads += 1
            if reads < 100:
                time.sleep(0.002)
            chunk = os.read(reader, 512)
            if not chunk:
                break
            received.extend(chunk)
        _, err = joypad.communicate(timeout=60)
        self.assertEqual((joypad.returncode, err), (0, ""))
        snapshot = 4 * RECORD_SIZE
        self.assertEqual(len(received), snapshot + len(burst) + snapshot)
        self.assertEqual(bytes(received[snapshot:snapshot + len(burst)]), burst,
                         "every record of the burst, in order")
        self.assertEqual([value for _, value, _, _ in js_records(bytes(received[-snapshot:]))],
                         [0, 0, 0, 0], "the centred stick after the burst")

    def test_broken_recording_named_sends_nothing(self):
        os.mkfifo(self.fifo, 0o600)
        reader = os.open(self.fifo, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        result = subprocess.run([self.joypad, "--replay", os.path.join(FIXTURES, "cut_short.js"),
                                 self.fifo], stdin=subprocess.DEVNULL, capture_output=True,
                                text=True, timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertIn("cut_short.js at offset 48 ends in part of a record (3 of 8 bytes)",
                      result.stderr)
        try:
            received = os.read(reader, 4096)
        except BlockingIOError:
            received = b""
        self.assertEqual(received, b"", "nothing of the recording was sent")

    def test_what_is_recorded_is_what_was_sent(self):
        recording = os.path.join(self.work_dir, "session.js")
        command = write_session_script(self.work_dir, "joypad",
                                       [self.joypad, "--record", recording, self.fifo], {})
        server = TmuxServer(80, 25, command, self.work_dir)
        self.addCleanup(server.close)
        pane = server.pane()
        wait_status(pane, "no reader")
        pane.send_keys("Home")
        wait_status(pane, "X   1 Y   1")
        pane.send_keys("k")
        wait_status(pane, "F2 down")
        pane.send_keys("q")
        self.assertEqual(self.exit_status("joypad", pane=pane), 0)
        with open(recording, "rb") as source:
            records = js_records(source.read())
        states = [tuple(value for _, value, _, _ in records[i:i + 4])
                  for i in range(0, len(records), 4)]
        # The start, the corner, the button down and up, the rest on the way out.
        self.assertEqual(states[0], (0, 0, 0, 0))
        self.assertIn((-32767, -32767, 0, 0), states)
        self.assertIn((-32767, -32767, 0, 1), states)
        self.assertEqual(states[-1], (0, 0, 0, 0))
        self.assertEqual(records[0][2], 0x82, "the first snapshot is the initial state")
        times = [time_ms for time_ms, _, _, _ in records]
        self.assertEqual(times, sorted(times))


if __name__ == "__main__":
    unittest.main()
