"""joypad as its users meet it: alone in a terminal, and beside joydemo in a tmux split
with the figure moving to its keys."""

import os
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import unittest

from session_script import write_session_script, BEFORE, AFTER
from tmux_pane import TmuxServer, wait_for
from virtual_stick import PRESS_S
from joydemo_e2e_test import CONFIRMATION, LOWER_RIGHT, calibration_screen, help_rows


def status_line(pane):
    return next((row for row in pane.lines() if row.startswith("X ")), "")


def wait_status(pane, *parts):
    return wait_for(lambda: all(part in status_line(pane) for part in parts) and status_line(pane),
                    f"joypad to show {parts}", on_timeout=pane.dump)


class JoypadTest(unittest.TestCase):
    def setUp(self):
        self.joypad = os.environ["JOYPAD"]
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


class JoypadAlone(JoypadTest):
    def test_refuses_input_that_is_no_terminal(self):
        result = subprocess.run([self.joypad, self.fifo], stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertIn("not a terminal", result.stderr)
        self.assertFalse(os.path.exists(self.fifo))
        result = subprocess.run([self.joypad, "a", "b"], stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 2)
        self.assertIn("usage", result.stderr)

    def test_shows_what_it_sends_and_restores_the_terminal(self):
        command = write_session_script(self.work_dir, "joypad", [self.joypad, self.fifo], {})
        server = TmuxServer(80, 25, command, self.work_dir)
        self.addCleanup(server.close)
        pane = server.pane()
        wait_status(pane, "X 128 centre", "Y 128 centre", "fire 1 up", "fire 2 up",
                    "waiting for joydemo")
        self.assertTrue(any(f"JOYDEMO_DEVICE={self.fifo} joydemo" in row for row in pane.lines()))
        self.assertEqual(pane.info("cursor_flag"), "0")

        reader = os.open(self.fifo, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        records = []

        def take():
            try:
                data = os.read(reader, 4096)
            except BlockingIOError:
                data = b""
            self.assertEqual(len(data) % 8, 0)
            records.extend(struct.unpack("=IhBB", data[i:i + 8]) for i in range(0, len(data), 8))
            return records

        # The state at the start waits in the FIFO for a reader that opens at any time.
        wait_for(lambda: len(take()) >= 4, "the initial state")
        first = records[:4]
        self.assertEqual([(value, kind, number) for _, value, kind, number in first],
                         [(0, 0x82, 0), (0, 0x82, 1), (0, 0x81, 0), (0, 0x81, 1)])
        wait_status(pane, "joydemo reading")

        records.clear()
        pane.send_keys("Right")
        wait_status(pane, "X 255 right", "Y 128 centre")
        wait_for(lambda: any(kind & 0x7F == 2 and number == 0 and value == 32767
                             for _, value, kind, number in take()), "the stick pushed right")
        # Nothing repeats the key, so the stick springs back by itself.
        wait_status(pane, "X 128 centre")
        wait_for(lambda: take() and take()[-4][1] == 0, "the stick back in the centre")

        pane.send_keys("w", "b")
        wait_status(pane, "Y   1 up", "fire 1 down", "fire 2 down")
        wait_status(pane, "Y 128 centre", "fire 1 up", "fire 2 up")

        pane.send_keys("q")
        self.assertEqual(self.exit_status("joypad", pane=pane), 0)
        pane.wait_for_lines(lambda rows: AFTER in rows, "the shell to go on")
        self.assertEqual(pane.info("cursor_flag"), "1")
        self.assertEqual(self.read_file("joypad.stty_before"), self.read_file("joypad.stty_after1"))
        self.assertFalse(os.path.exists(self.fifo))


    def test_ending_signals_restore_the_terminal(self):
        command = write_session_script(self.work_dir, "joypad", [self.joypad, self.fifo], {},
                                       runs=2)
        server = TmuxServer(80, 25, command, self.work_dir)
        self.addCleanup(server.close)
        pane = server.pane()
        for run, signal_number in ((1, signal.SIGTERM), (2, signal.SIGHUP)):
            pid_file = os.path.join(self.work_dir, "joypad.pid")
            wait_for(lambda: os.path.exists(pid_file) and os.path.exists(self.fifo)
                     and int(self.read_file("joypad.pid")) not in self.ended,
                     f"joypad run {run}", on_timeout=pane.dump)
            wait_status(pane, "waiting for joydemo")
            pid = int(self.read_file("joypad.pid"))
            os.kill(pid, signal_number)
            self.ended.add(pid)
            # Killed by the signal, once the terminal is put back.
            self.assertEqual(self.exit_status("joypad", run, pane), 128 + signal_number)
            self.assertEqual(self.read_file("joypad.stty_before"),
                             self.read_file(f"joypad.stty_after{run}"))
        pane.wait_for_lines(lambda rows: AFTER in rows, "the shell to go on")
        self.assertFalse(os.path.exists(self.fifo))
        self.assertEqual(pane.info("cursor_flag"), "1")


class JoypadWithJoydemo(JoypadTest):
    def test_keys_move_the_figure_and_survive_a_restart(self):
        joydemo = os.environ["JOYDEMO"]
        pad_command = write_session_script(self.work_dir, "joypad", [self.joypad, self.fifo], {})
        server = TmuxServer(80, 38, pad_command, self.work_dir)
        self.addCleanup(server.close)
        pad = server.pane(0)
        wait_status(pad, "waiting for joydemo")

        demo_command = write_session_script(self.work_dir, "joydemo", [joydemo],
                                            {"JOYDEMO_DEVICE": self.fifo}, runs=2, gated=True)
        demo = server.split(25, demo_command)
        self.assertEqual(demo.height(), 25)
        demo.wait_for_lines(lambda rows: rows == calibration_screen(1), "the calibration screen")
        wait_status(pad, "joydemo reading")

        def push(*keys):
            # A fire button comes last, so that the stick is there when the press is seen.
            pad.send_keys(*keys)

        def wait_released():
            wait_status(pad, "X 128 centre", "Y 128 centre", "fire 1 up", "fire 2 up")
            # A finger's pause before the next press, so that joydemo's poll sees it.
            time.sleep(PRESS_S)

        push("Left", "Up", "Space")
        demo.wait_for_row(11, LOWER_RIGHT[0])
        wait_released()
        push("d", "s", "j")
        demo.wait_for_row(17, CONFIRMATION)
        wait_released()
        push("k")
        demo.wait_for_lines(lambda rows: help_rows(rows) and rows[9][19:20] == "@",
                            "the help screen")

        push("Right")
        wait_for(lambda: demo.find("@") == [(10, 80)], "the figure at the right edge",
                 on_timeout=demo.dump)
        wait_released()
        push("Down")
        wait_for(lambda: demo.find("@") == [(25, 80)], "the figure at the bottom right",
                 on_timeout=demo.dump)
        push("b")
        self.assertEqual(self.exit_status("joydemo", 1, demo), 0)

        # joydemo again, with joypad still running: it finds the centred stick waiting,
        # which joypad put back when the first one closed the FIFO.
        wait_released()
        open(os.path.join(self.work_dir, "joydemo.go2"), "w").close()
        demo.wait_for_lines(lambda rows: rows == calibration_screen(1),
                            "the calibration screen again")
        wait_status(pad, "joydemo reading")
        # Break takes effect at the next text, the prompt after the first position.
        demo.send_keys("C-c")
        wait_released()
        push("j")
        self.assertEqual(self.exit_status("joydemo", 2, demo), 0)
        rows = demo.wait_for_lines(lambda rows: AFTER in rows, "the shell to go on")
        self.assertEqual(rows[:2], [BEFORE, AFTER])
        self.assertEqual(self.read_file("joydemo.stty_before"),
                         self.read_file("joydemo.stty_after2"))

        pad.send_keys("q")
        self.assertEqual(self.exit_status("joypad", 1, pad), 0)


if __name__ == "__main__":
    unittest.main()
