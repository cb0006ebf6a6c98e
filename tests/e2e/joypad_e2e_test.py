"""joypad as its users meet it: alone in a terminal, and beside joydemo in a tmux split
with the figure moving to its keys."""

import glob
import os
import signal
import subprocess
import time
import unittest

from base_cases import FIXTURES, JoypadTest, program_path
from js_event import FifoReader, js_records
from screens import (CONFIRMATION, LOWER_RIGHT, calibration_screen, help_rows, status_line,
                     wait_status)
from session_script import write_session_script, BEFORE, AFTER
from tmux_pane import TmuxServer, wait_for
from virtual_stick import PRESS_S


class JoypadAlone(JoypadTest):
    def test_refuses_input_that_is_no_terminal(self):
        result = subprocess.run([self.joypad, self.fifo], stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertIn("not a terminal", result.stderr)
        self.assertFalse(os.path.exists(self.fifo))

    def run_joypad(self, *arguments):
        return subprocess.run([self.joypad, *arguments], stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=60, cwd=self.work_dir)

    def test_command_line_as_on_any_linux_tool(self):
        result = self.run_joypad("--help")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertTrue(result.stdout.startswith("Usage: joypad [OPTION]... [FIFO]\n"))
        for option in ("--record FILE", "--replay FILE", "--loop", "--help", "--version", "--"):
            self.assertIn(f"  {option} ", result.stdout)
        result = self.run_joypad("--version")
        self.assertEqual(result.returncode, 0)
        self.assertRegex(result.stdout, r"^joypad \(joydemo suite\) \d+\.\d+\.\d+\n")
        for wrong in (["--hlep"], ["-pad"], ["-"], ["a", "b"], ["--record", "--loop"],
                      ["--loop", "p"]):
            result = self.run_joypad(*wrong)
            self.assertEqual(result.returncode, 2, wrong)
            self.assertEqual(result.stdout, "", wrong)
            # One line and the way to the rest, by the name joypad was run by.
            self.assertEqual(result.stderr.splitlines()[1:],
                             [f"Try '{self.joypad} --help' for more."], wrong)
        # A path that begins with - only after --; it still needs a terminal here.
        result = self.run_joypad("--", "-pad")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(os.listdir(self.work_dir), [], "nothing made by any of them")

    def test_refuses_a_fifo_others_may_write_to(self):
        os.mkfifo(self.fifo, 0o600)
        os.chmod(self.fifo, 0o622)
        recording = os.path.join(FIXTURES, "calibrate_move_end.js")
        result = self.run_joypad("--replay", recording, self.fifo)
        self.assertEqual(result.returncode, 1)
        self.assertIn(f"{self.fifo} is a FIFO that others may write to", result.stderr)
        self.assertEqual(os.stat(self.fifo).st_mode & 0o777, 0o622, "left as it was")

    def test_closed_stdout_keeps_the_stream_clean(self):
        command = write_session_script(self.work_dir, "joypad",
                                       ["sh", "-c", 'exec "$0" "$@" >&-', self.joypad,
                                        self.fifo], {})
        server = TmuxServer(80, 25, command, self.work_dir)
        self.addCleanup(server.close)
        pane = server.pane()
        wait_for(lambda: os.path.exists(self.fifo), "the FIFO", on_timeout=pane.dump)
        reader = FifoReader(self, self.fifo)
        take = reader.records
        wait_for(lambda: len(take()) >= 4, "the initial state")
        pane.send_keys("Right", "j")
        wait_for(lambda: any(value == 32767 for _, value, _, _ in take()), "the push")
        pane.send_keys("q")
        self.assertEqual(self.exit_status("joypad", pane=pane), 0)
        records = take()
        self.assertTrue(all(kind & 0x7F in (1, 2) and number in (0, 1)
                            for _, _, kind, number in records), records)
        self.assertNotIn(b"X 128", bytes(reader.received))

    def test_shows_what_it_sends_and_restores_the_terminal(self):
        command = write_session_script(self.work_dir, "joypad", [self.joypad, self.fifo], {})
        server = TmuxServer(80, 25, command, self.work_dir)
        self.addCleanup(server.close)
        pane = server.pane()
        wait_status(pane, "X 128 Y 128", "F1 up", "F2 up", "no reader")
        self.assertTrue(any("A push stays until C or its opposite." in row for row in pane.lines()))
        hint = f"JOYDEMO_DEVICE={self.fifo} {program_path('joydemo')}"
        self.assertIn(hint, "".join(pane.lines()), "wrapped at the pane's width")
        self.assertEqual(pane.info("cursor_flag"), "0")

        reader = os.open(self.fifo, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        records = []

        def take():
            try:
                data = os.read(reader, 4096)
            except BlockingIOError:
                data = b""
            records.extend(js_records(data))
            return records

        # The state at the start waits in the FIFO for a reader that opens at any time.
        wait_for(lambda: len(take()) >= 4, "the initial state")
        first = records[:4]
        self.assertEqual([(value, kind, number) for _, value, kind, number in first],
                         [(0, 0x82, 0), (0, 0x82, 1), (0, 0x81, 0), (0, 0x81, 1)])
        wait_status(pane, "reading")

        records.clear()
        pane.send_keys("Right")
        wait_status(pane, "X 255 Y 128")
        wait_for(lambda: any(kind & 0x7F == 2 and number == 0 and value == 32767
                             for _, value, kind, number in take()), "the stick pushed right")
        # The stick stays there however long the next key takes, until the opposite one.
        time.sleep(1.5)
        self.assertIn("X 255", status_line(pane))
        pane.send_keys("Left")
        wait_status(pane, "X 128 Y 128")
        wait_for(lambda: take() and take()[-4][1] == 0, "the stick back in the centre")

        # Keys in one burst are played one at a time, each once the reader took the one
        # before: a reader that reads as it waits.
        pane.send_keys("w", "b")
        wait_status(pane, "Y   1", "F1 down", "F2 down", reader=take)
        # The buttons come up by themselves; the stick stays.
        wait_status(pane, "Y   1", "F1 up", "F2 up", reader=take)
        pane.send_keys("Right", "c")
        wait_status(pane, "X 128 Y 128", reader=take)

        pane.send_keys("q")
        self.assertEqual(self.exit_status("joypad", pane=pane), 0)
        # Its last word to the reader: the stick at rest, both buttons up.
        self.assertEqual([(value, kind, number) for _, value, kind, number in take()[-4:]],
                         [(0, 2, 0), (0, 2, 1), (0, 1, 0), (0, 1, 1)])
        pane.wait_for_lines(lambda rows: AFTER in rows, "the shell to go on")
        self.assertEqual(pane.info("cursor_flag"), "1")
        self.assertEqual(self.read_file("joypad.stty_before"), self.read_file("joypad.stty_after1"))
        self.assertFalse(os.path.exists(self.fifo))


    def test_ending_signals_centre_the_stick_and_restore_the_terminal(self):
        # SIGABRT ends it inside the handler, past every destructor.
        endings = (signal.SIGTERM, signal.SIGHUP, signal.SIGUSR1, signal.SIGALRM,
                   signal.SIGABRT)
        command = write_session_script(self.work_dir, "joypad", [self.joypad, self.fifo], {},
                                       runs=len(endings))
        server = TmuxServer(80, 25, command, self.work_dir)
        self.addCleanup(server.close)
        pane = server.pane()
        for run, signal_number in enumerate(endings, 1):
            pid_file = os.path.join(self.work_dir, "joypad.pid")
            wait_for(lambda: os.path.exists(pid_file) and os.path.exists(self.fifo)
                     and int(self.read_file("joypad.pid")) not in self.ended,
                     f"joypad run {run}", on_timeout=pane.dump)
            wait_status(pane, "no reader")
            reader = os.open(self.fifo, os.O_RDONLY | os.O_NONBLOCK)
            pane.send_keys("Right")
            wait_status(pane, "X 255", "reading")
            pid = int(self.read_file("joypad.pid"))
            os.kill(pid, signal_number)
            self.ended.add(pid)
            # Killed by the signal, once the terminal is put back and the stick let go.
            self.assertEqual(self.exit_status("joypad", run, pane), 128 + signal_number)
            received = b""
            while chunk := os.read(reader, 4096):  # to the end: the writer has gone
                received += chunk
            os.close(reader)
            self.assertEqual([(value, kind & 0x7F) for _, value, kind, _ in
                              js_records(received)[-4:]], [(0, 2), (0, 2), (0, 1), (0, 1)])
            self.assertEqual(self.read_file("joypad.stty_before"),
                             self.read_file(f"joypad.stty_after{run}"))
        pane.wait_for_lines(lambda rows: AFTER in rows, "the shell to go on")
        self.assertFalse(os.path.exists(self.fifo))
        self.assertEqual(pane.info("cursor_flag"), "1")


class PadBesideDemo(JoypadTest):
    """joypad in the upper pane, joydemo in the lower one, as the README sets them up."""

    def start(self, pad_runs=1, demo_env=None, demo_runs=1, fifo_beforehand=False,
              default_fifo=False):
        """With `default_fifo` neither program is told the FIFO: joypad makes its default
        one in an XDG_RUNTIME_DIR of the test's own, and joydemo has to find it there."""
        pad_program, pad_env = [self.joypad, self.fifo], {}
        demo_device = {"JOYDEMO_DEVICE": self.fifo}
        if default_fifo:
            runtime_dir = os.path.join(self.work_dir, "runtime")
            os.mkdir(runtime_dir)
            os.chmod(runtime_dir, 0o700)
            self.fifo = os.path.join(runtime_dir, "joypad")
            pad_program, pad_env = [self.joypad], {"XDG_RUNTIME_DIR": runtime_dir}
            demo_device = {"JOYDEMO_DEVICE": None, "XDG_RUNTIME_DIR": runtime_dir}
        if fifo_beforehand:
            os.mkfifo(self.fifo, 0o600)
        pad_command = write_session_script(self.work_dir, "joypad", pad_program, pad_env,
                                           runs=pad_runs, gated=True)
        self.server = TmuxServer(80, 38, pad_command, self.work_dir)
        self.addCleanup(self.server.close)
        self.pad = self.server.pane(0)
        wait_status(self.pad, "no reader")
        env = {**demo_device, **(demo_env or {})}
        demo_command = write_session_script(self.work_dir, "joydemo", [program_path("joydemo")],
                                            env, runs=demo_runs, gated=True)
        self.demo = self.server.split(25, demo_command)
        self.assertEqual(self.demo.height(), 25)
        self.demo.wait_for_lines(lambda rows: rows == calibration_screen(1),
                                 "the calibration screen")
        wait_status(self.pad, "reading")

    def calibrate(self, pause_s=0.0):
        """The README's steps: Home and Space, Page Down and Space, Space once more."""
        steps = [("Home", None), ("Space", lambda: self.demo.wait_for_row(11, LOWER_RIGHT[0])),
                 ("PgDn", None), ("Space", lambda: self.demo.wait_for_row(17, CONFIRMATION)),
                 ("Space", lambda: self.demo.wait_for_lines(
                     lambda rows: help_rows(rows) and rows[9][19:20] == "@", "the help screen"))]
        for key, seen in steps:
            time.sleep(pause_s)  # a person looking for the next key
            self.pad.send_keys(key)
            if seen:
                seen()
                # The button comes up by itself before the next press can count.
                wait_status(self.pad, "F1 up", "F2 up")
                time.sleep(PRESS_S)

    def figure(self):
        cells = self.demo.find("@")
        return cells[0] if len(cells) == 1 else None


class JoypadWithJoydemo(PadBesideDemo):
    def test_slow_calibration_then_quit_stops_the_figure(self):
        # A slow figure, so that it is caught in the middle of the screen.
        self.start(demo_env={"JOYDEMO_SAMPLE_US": "30000"})
        self.calibrate(pause_s=3.0)
        start = wait_for(self.figure, "the figure", on_timeout=self.demo.dump)
        self.pad.send_keys("Right")
        wait_for(lambda: self.figure() and self.figure()[1] >= start[1] + 5,
                 "the figure on its way right", on_timeout=self.demo.dump)
        self.pad.send_keys("q")
        self.assertEqual(self.exit_status("joypad", 1, self.pad), 0)

        def standing():
            # Half a second at 33 cells a second would take a running figure on.
            before = self.figure()
            time.sleep(0.5)
            return before if before and before == self.figure() else None

        # It stops where it was (the stick read centred), far from the edge it ran for.
        stopped = wait_for(standing, "the figure to stand", on_timeout=self.demo.dump)
        self.assertLess(stopped[1], 70)

    def test_keys_move_the_figure_and_joydemo_restarts(self):
        self.start(demo_runs=2)
        self.calibrate()
        self.pad.send_keys("Right")
        wait_for(lambda: self.figure() == (10, 80), "the figure at the right edge",
                 on_timeout=self.demo.dump)
        self.pad.send_keys("Down")
        wait_for(lambda: self.figure() == (25, 80), "the figure at the bottom right",
                 on_timeout=self.demo.dump)
        self.pad.send_keys("Left", "Up")
        wait_status(self.pad, "X 128 Y 128")
        self.pad.send_keys("b")
        self.assertEqual(self.exit_status("joydemo", 1, self.demo), 0)

        # joydemo again, with joypad still running: it finds the state waiting, which
        # joypad put back when the first one closed the FIFO.
        wait_status(self.pad, "no reader", "F1 up", "F2 up")
        open(os.path.join(self.work_dir, "joydemo.go2"), "w").close()
        self.demo.wait_for_lines(lambda rows: rows == calibration_screen(1),
                                 "the calibration screen again")
        wait_status(self.pad, "reading")
        # Break takes effect at the next text, the prompt after the first position.
        self.demo.send_keys("C-c")
        time.sleep(PRESS_S)
        self.pad.send_keys("j")
        self.assertEqual(self.exit_status("joydemo", 2, self.demo), 0)
        rows = self.demo.wait_for_lines(lambda rows: AFTER in rows, "the shell to go on")
        self.assertEqual(rows[:2], [BEFORE, AFTER])
        self.assertEqual(self.read_file("joydemo.stty_before"),
                         self.read_file("joydemo.stty_after2"))
        self.pad.send_keys("q")
        self.assertEqual(self.exit_status("joypad", 1, self.pad), 0)

    def test_joydemo_finds_joypads_default_fifo_without_naming_it(self):
        if glob.glob("/dev/input/js*"):
            self.skipTest("this machine has a joystick device, which comes first")
        self.start(default_fifo=True)
        self.calibrate()
        self.pad.send_keys("Right")
        wait_for(lambda: self.figure() == (10, 80), "the figure at the right edge",
                 on_timeout=self.demo.dump)
        self.pad.send_keys("b")
        self.assertEqual(self.exit_status("joydemo", 1, self.demo), 0)
        self.pad.send_keys("q")
        self.assertEqual(self.exit_status("joypad", 1, self.pad), 0)
        self.assertFalse(os.path.exists(self.fifo), "joypad removes the FIFO it made")

    def restart_joypad_then_end_joydemo(self):
        self.calibrate()
        self.pad.send_keys("q")
        self.assertEqual(self.exit_status("joypad", 1, self.pad), 0)
        open(os.path.join(self.work_dir, "joypad.go2"), "w").close()
        # The new joypad sees the joydemo that was there first as its reader.
        wait_status(self.pad, "reading", "F1 up")
        time.sleep(PRESS_S)
        self.pad.send_keys("b")
        self.assertEqual(self.exit_status("joydemo", 1, self.demo), 0)
        self.pad.send_keys("q")
        self.assertEqual(self.exit_status("joypad", 2, self.pad), 0)

    def test_restarted_joypad_on_a_fifo_made_before(self):
        self.start(pad_runs=2, fifo_beforehand=True)
        self.restart_joypad_then_end_joydemo()
        self.assertTrue(os.path.exists(self.fifo), "a FIFO joypad did not make stays")

    def test_restarted_joypad_on_its_own_fifo(self):
        # joypad removes the FIFO it made; joydemo opens the new one at the same path.
        self.start(pad_runs=2)
        self.restart_joypad_then_end_joydemo()
        self.assertFalse(os.path.exists(self.fifo))



# A person's pace: the time it takes to read the screen and find the next key.
PERSONS_PAUSE_S = 2.0


class JoypadAfterAFailedCalibration(PadBesideDemo):
    def press(self, key):
        time.sleep(PERSONS_PAUSE_S)
        self.pad.send_keys(key)

    def wait_screen(self, stage, failed_before, description):
        self.demo.wait_for_lines(
            lambda rows: rows == calibration_screen(stage, failed_before=failed_before),
            description)

    def test_the_readmes_keys_recover_at_a_persons_pace(self):
        self.start()
        self.press("Space")  # the upper left at the centre
        self.wait_screen(2, False, "the lower right prompt")
        self.press("Space")  # the lower right at the centre too: "Fehler!"
        self.wait_screen(1, True, "the error screen")
        # The press that failed is over: the prompt waits for a new one.
        self.press("PgDn")
        self.press("Space")
        self.wait_screen(2, True, "the lower right prompt after the error")
        self.press("Space")  # the upper left was the lower right corner: the error again
        self.wait_screen(1, True, "the error screen again")
        # The README's line for after "Fehler!": its keys once more.
        self.press("Home")
        self.press("Space")
        self.wait_screen(2, True, "the lower right prompt")
        self.press("PgDn")
        self.press("Space")
        self.wait_screen(3, True, "the confirmation")
        self.press("Space")
        self.demo.wait_for_lines(help_rows, "the help screen")
        wait_for(lambda: self.figure() == (10, 20), "the figure at row 10, column 20",
                 on_timeout=self.demo.dump)
        # A person's pause later it still stands there: the calibration is good.
        time.sleep(PERSONS_PAUSE_S)
        self.assertEqual(self.figure(), (10, 20), self.demo.dump())


class JoypadSteps(PadBesideDemo):
    def test_shift_arrows_move_the_figure_by_single_cells_at_the_default_pace(self):
        self.start()
        self.calibrate()
        wait_for(lambda: self.figure() == (10, 20), "the figure", on_timeout=self.demo.dump)
        at = (10, 20)
        for key, (down, right) in (("S-Right", (0, 1)), ("S-Right", (0, 1)),
                                   ("S-Right", (0, 1)), ("S-Down", (1, 0)),
                                   ("S-Down", (1, 0)), ("S-Left", (0, -1))):
            goal = (at[0] + down, at[1] + right)
            self.pad.send_keys(key)
            # Every step moves exactly one cell: one that moved none, or two, never
            # shows the figure at the goal.
            wait_for(lambda: self.figure() == goal, f"the figure at {goal}",
                     on_timeout=self.demo.dump)
            at = goal
        # It stands mid-screen: a fire press (a colour change) later it is still there,
        # where a figure left running would have reached an edge long since.
        self.pad.send_keys("Space")
        wait_status(self.pad, "F1 down")
        wait_status(self.pad, "F1 up")
        self.assertEqual(self.figure(), (12, 22), self.demo.dump())


class JoypadPacing(PadBesideDemo):
    """Keys played one at a time, each lasting until joydemo has taken it."""

    STEPS = 30

    def steps_move_single_cells(self, sample_us):
        self.start(demo_env={"JOYDEMO_SAMPLE_US": str(sample_us)})
        self.calibrate()
        wait_for(lambda: self.figure() == (10, 20), "the figure", on_timeout=self.demo.dump)
        # Each step the moment the last one shows: a step that moved nothing, or two
        # cells, never shows the column waited for.
        for step in range(1, self.STEPS + 1):
            self.pad.send_keys("S-Right")
            goal = (10, 20 + step)
            wait_for(lambda: self.figure() == goal, f"step {step} at {goal}",
                     on_timeout=self.demo.dump)
        wait_status(self.pad, "reading")
        self.assertEqual(self.figure(), (10, 20 + self.STEPS), self.demo.dump())

    def test_steps_at_no_wait_between_samples(self):
        self.steps_move_single_cells(0)

    def test_steps_at_the_default_sample(self):
        self.steps_move_single_cells(1100)

    def test_steps_at_a_sample_of_10_ms(self):
        self.steps_move_single_cells(10000)

    def test_steps_at_a_sample_of_30_ms(self):
        self.steps_move_single_cells(30000)

    def test_steps_at_a_sample_of_100_ms(self):
        self.steps_move_single_cells(100000)

    def test_a_burst_of_steps_waits_and_moves_each(self):
        self.start(demo_env={"JOYDEMO_SAMPLE_US": "30000"})
        self.calibrate()
        wait_for(lambda: self.figure() == (10, 20), "the figure", on_timeout=self.demo.dump)
        self.pad.send_keys(*["S-Right"] * 10)
        wait_status(self.pad, "waiting")
        wait_for(lambda: self.figure() == (10, 30), "ten steps", on_timeout=self.demo.dump)
        wait_status(self.pad, "reading")
        self.assertEqual(self.figure(), (10, 30), self.demo.dump())

    def test_calibration_keys_in_one_burst(self):
        self.start()
        self.pad.send_keys("Home", "Space", "NPage", "Space", "Space")
        self.demo.wait_for_lines(help_rows, "the help screen")
        wait_for(lambda: self.figure() == (10, 20), "the figure at row 10, column 20",
                 on_timeout=self.demo.dump)
        wait_status(self.pad, "reading")
        self.assertEqual(self.figure(), (10, 20), self.demo.dump())

    def test_quitting_leaves_the_centred_stick_on_the_status_line(self):
        self.start()
        self.calibrate()
        self.pad.send_keys("Right")
        wait_status(self.pad, "X 255")
        self.pad.send_keys("q")
        self.assertEqual(self.exit_status("joypad", pane=self.pad), 0)
        self.assertTrue(any(line.startswith("X 128 Y 128  F1 up   F2 up")
                            for line in self.pad.lines()), self.pad.dump())
        self.assertFalse(any("X 255" in line for line in self.pad.lines()), self.pad.dump())


if __name__ == "__main__":
    unittest.main()
