"""Every way a signal can end joydemo or joypad, seen from the shell: the terminal mode as
`stty -g` gives it is the same before and after, the full-screen view is left, the cursor
shows, and the status says which signal it was."""

import os
import shlex
import shutil
import signal
import tempfile
import termios
import unittest

from base_cases import JoydemoTerminalTest, program_path
from js_event import EXTREME
from screens import calibration_screen, status_line
from session_script import BEFORE, AFTER
from tmux_pane import TmuxServer, wait_for
from virtual_stick import VirtualStick


def write_script(work_dir, run_lines):
    """The pane's command: the terminal mode recorded, `run_lines`, the mode recorded
    again, the status written last (the lines leave it in $status), then an idle shell."""
    lines = [f"cd {shlex.quote(work_dir)} || exit 1",
             # An abort's core file would only fill the test's directory.
             "ulimit -c 0",
             f"printf '%s\\n' {shlex.quote(BEFORE)}",
             "stty -g > stty_before"]
    lines += run_lines
    lines += ["stty -g > stty_after",
              "echo $status > status.tmp; mv status.tmp status",
              f"printf '%s\\n' {shlex.quote(AFTER)}",
              "exec sleep 100000"]
    path = os.path.join(work_dir, "session.sh")
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
    return f"sh {shlex.quote(path)}"


def run_recording_pid(program):
    """Runs `program` with its pid in the file `pid`, its exit status in $status."""
    quoted = " ".join(shlex.quote(part) for part in program)
    return [f"sh -c 'echo $$ > pid.tmp; mv pid.tmp pid; exec \"$@\"' sh {quoted}", "status=$?"]


class SignalTest(JoydemoTerminalTest):
    def begin_case(self, name, run_lines=None, with_stick=True):
        """A fresh directory, stick and tmux server for one case; by default joydemo runs
        with the stick as its device."""
        self.work_dir = os.path.join(self.cases_dir, name)
        os.mkdir(self.work_dir)
        self.device = os.path.join(self.work_dir, "js0")
        if with_stick:
            self.stick = VirtualStick(self.device)
            self.addCleanup(self.stick.close)
        if run_lines is None:
            run_lines = [f"export JOYDEMO_DEVICE={shlex.quote(self.device)}"]
            run_lines += run_recording_pid([self.joydemo])
        self.server = TmuxServer(self.width, self.height, write_script(self.work_dir, run_lines),
                                 self.work_dir)
        self.addCleanup(self.server.close)
        self.pane = self.server.pane()

    def setUp(self):
        super().setUp()
        self.cases_dir = self.work_dir

    def begin_with_hang_ups_ignored(self, program, environment=""):
        """A tmux server whose shell ignores SIGHUP, and so `program`, started from it with
        `environment` (lines of the shell) set, does too. The script ends with the program,
        its standard error in `err` and its status in `status`: nothing is left to wait on a
        terminal that went."""
        script = os.path.join(self.cases_dir, "hang_up.sh")
        with open(script, "w", encoding="utf-8") as out:
            out.write(f"cd {shlex.quote(self.cases_dir)} || exit 1\n"
                      "trap '' HUP\n"
                      f"{environment}"
                      f"{run_recording_pid(program)[0]} 2> err\n"
                      "echo $? > status.tmp; mv status.tmp status\n")
        self.work_dir = self.cases_dir
        self.server = TmuxServer(self.width, self.height, f"sh {shlex.quote(script)}",
                                 self.cases_dir)
        self.addCleanup(self.server.close)
        self.pane = self.server.pane()

    def read_bytes(self, name):
        with open(os.path.join(self.work_dir, name), "rb") as source:
            return source.read()

    def status(self):
        path = os.path.join(self.work_dir, "status")
        wait_for(lambda: os.path.exists(path), "the program to end", on_timeout=self.pane.dump)
        return int(self.read_file("status"))

    def assert_terminal_restored(self):
        self.pane.wait_for_lines(lambda rows: AFTER in rows, "the shell to go on")
        self.assertEqual(self.read_file("stty_before"), self.read_file("stty_after"))
        self.assertEqual(self.pane.info("alternate_on"), "0")
        self.assertEqual(self.pane.info("cursor_flag"), "1")


class JoydemoEndingSignals(SignalTest):
    signals = (signal.SIGUSR1, signal.SIGALRM, signal.SIGABRT, signal.SIGPIPE)

    def end_by_each_signal(self, phase, reach_phase):
        for signal_number in self.signals:
            with self.subTest(phase=phase, signal=signal_number.name):
                self.begin_case(f"{phase}-{signal_number.name}")
                reach_phase()
                os.kill(int(self.read_file("pid")), signal_number)
                self.assertEqual(self.status(), 128 + signal_number)
                self.assert_terminal_restored()

    def reach_calibration(self):
        self.wait_screen(calibration_screen(1), "the calibration screen")

    def reach_figure_loop(self):
        self.reach_calibration()
        self.calibrate()
        self.finish_calibration()

    def test_in_the_calibration(self):
        self.end_by_each_signal("calibration", self.reach_calibration)

    def test_in_the_figure_loop(self):
        self.end_by_each_signal("figure", self.reach_figure_loop)


class JoydemoBrokenPipe(SignalTest):
    def test_output_into_a_pipe_whose_reader_is_gone(self):
        # The reader closes its end before joydemo starts, so joydemo's first line meets
        # a pipe without a reader, for certain. Its keyboard is the terminal, in raw mode.
        program = shlex.quote(self.joydemo)
        missing = shlex.quote(os.path.join(self.cases_dir, "pipe", "missing"))
        lines = [f"export JOYDEMO_DEVICE={missing}",
                 "{ while [ ! -e reader_gone ]; do sleep 0.02; done; "
                 f"{program}; echo $? > joydemo_status; }} | {{ exec 0<&-; : > reader_gone; }}",
                 "status=$(cat joydemo_status)"]
        self.begin_case("pipe", lines, with_stick=False)
        self.assertEqual(self.status(), 128 + signal.SIGPIPE)
        self.assert_terminal_restored()


class JoydemoSecondBreak(SignalTest):
    def test_a_second_ctrl_c_on_a_still_figure_ends_it_by_sigint(self):
        self.begin_case("break")
        self.wait_screen(calibration_screen(1), "the calibration screen")
        self.calibrate()
        self.finish_calibration()
        # The figure stands still: the first Ctrl+C waits for an output that never comes.
        self.pane.send_keys("C-c")
        self.pane.send_keys("C-c")
        self.assertEqual(self.status(), 128 + signal.SIGINT)
        self.assert_terminal_restored()


    def test_a_second_ctrl_c_while_a_frame_waits_for_stopped_output_ends_it_by_sigint(self):
        if WRITE is None:
            self.skipTest(f"the system call numbers of {os.uname().machine} are not known here")
        self.begin_case("stopped_break")
        self.wait_screen(calibration_screen(1), "the calibration screen")
        self.calibrate()
        self.finish_calibration()
        pid = int(self.read_file("pid"))
        terminal = os.open(self.pane.info("pane_tty"), os.O_RDWR | os.O_NOCTTY)
        self.addCleanup(os.close, terminal)
        termios.tcflow(terminal, termios.TCOOFF)
        self.addCleanup(termios.tcflow, terminal, termios.TCOON)
        # A pseudo-terminal whose output is stopped takes no byte: the next frame waits in
        # the write (or, where the keys are watched meanwhile, in its ppoll).
        self.stick.set(x=EXTREME)
        wait_for(lambda: current_system_call(pid) in (WRITE, POLL, PPOLL),
                 "the frame to wait for the stopped output", on_timeout=self.pane.dump)
        self.pane.send_keys("C-c")
        self.pane.send_keys("C-c")
        wait_for(lambda: not running(pid), "joydemo to end while the output is stopped",
                 on_timeout=self.pane.dump)
        termios.tcflow(terminal, termios.TCOON)
        self.assertEqual(self.status(), 128 + signal.SIGINT)
        # The mode is back; the screen's sequences may have been given up, as after SIGTERM.
        self.pane.wait_for_lines(lambda rows: AFTER in rows, "the shell to go on")
        self.assertEqual(self.read_file("stty_before"), self.read_file("stty_after"))


# The numbers of the system calls a write can wait in: write(2), poll(2) and ppoll(2), in
# which a wait that gives way to the signals asking for an end holds them off but for the
# wait itself.
WRITE, POLL, PPOLL = {"x86_64": ("1", "7", "271")}.get(os.uname().machine, (None, None, None))


def current_system_call(pid):
    """The number of the system call `pid` is in, as /proc shows it, or None."""
    try:
        with open(f"/proc/{pid}/syscall", encoding="utf-8") as call:
            return call.read().split()[0]
    except (FileNotFoundError, PermissionError, IndexError):
        return None


def running(pid):
    """Whether `pid` is there and no zombie."""
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


class JoydemoDeadTerminal(SignalTest):
    def test_a_hang_up_with_sighup_ignored_ends_it_as_a_lost_output(self):
        device = os.path.join(self.cases_dir, "js0")
        self.stick = VirtualStick(device)
        self.addCleanup(self.stick.close)
        self.begin_with_hang_ups_ignored([self.joydemo],
                                         f"export JOYDEMO_DEVICE={shlex.quote(device)}\n")
        # The calibration waits for a button: nothing is drawn that could fail.
        self.wait_screen(calibration_screen(1), "the calibration screen")
        pid = int(self.read_file("pid"))
        # A joydemo that outlives its terminal would otherwise stay for good.
        self.addCleanup(lambda: running(pid) and os.kill(pid, signal.SIGKILL))
        self.server.close()
        self.assertEqual(self.status(), 1)
        self.assertEqual(self.read_bytes("err"),
                         b"Fehler: Die Ausgabe lie\xe1 sich nicht schreiben.\r\n")

    def test_sigterm_while_the_output_is_stopped_ends_it_by_sigterm(self):
        self.begin_case("stopped")
        self.wait_screen(calibration_screen(1), "the calibration screen")
        terminal = os.open(self.pane.info("pane_tty"), os.O_RDWR | os.O_NOCTTY)
        self.addCleanup(os.close, terminal)
        termios.tcflow(terminal, termios.TCOOFF)
        # However the test ends, the pane's shell must not stay stopped.
        self.addCleanup(termios.tcflow, terminal, termios.TCOON)
        pid = int(self.read_file("pid"))
        os.kill(pid, signal.SIGTERM)
        # Ended while the output is still stopped; the shell's own report of the signal
        # then waits for the output, and with it the status.
        wait_for(lambda: not running(pid), "joydemo to end while the output is stopped",
                 on_timeout=self.pane.dump)
        termios.tcflow(terminal, termios.TCOON)
        self.assertEqual(self.status(), 128 + signal.SIGTERM)
        # The mode is back; the screen's sequences may have been given up.
        self.pane.wait_for_lines(lambda rows: AFTER in rows, "the shell to go on")
        self.assertEqual(self.read_file("stty_before"), self.read_file("stty_after"))


class JoypadDeadTerminal(SignalTest):
    def test_a_hang_up_with_sighup_ignored_ends_it_as_a_lost_screen(self):
        # As for joydemo: the terminal that went took joypad's screen with it, which is no
        # quit of the user's; the end says so and gives status 1.
        self.begin_with_hang_ups_ignored([program_path("joypad"), "pad"])
        wait_for(lambda: "X 128 Y 128" in status_line(self.pane), "joypad's status",
                 on_timeout=self.pane.dump)
        pid = int(self.read_file("pid"))
        self.addCleanup(lambda: running(pid) and os.kill(pid, signal.SIGKILL))
        self.server.close()
        self.assertEqual(self.status(), 1)
        self.assertEqual(self.read_bytes("err"), b"joypad: what it showed could not be written\n")
        self.assertFalse(os.path.exists(os.path.join(self.cases_dir, "pad")))


class JoypadStopAndContinue(unittest.TestCase):
    def setUp(self):
        self.joypad = program_path("joypad")
        self.work_dir = tempfile.mkdtemp(prefix="signals-e2e-")
        self.addCleanup(shutil.rmtree, self.work_dir, True)

    def read_file(self, name):
        with open(os.path.join(self.work_dir, name), encoding="utf-8") as source:
            return source.read()

    def wait_file(self, name):
        """Until the shell has written the whole line of `name`."""
        path = os.path.join(self.work_dir, name)
        wait_for(lambda: os.path.exists(path) and self.read_file(name).endswith("\n"),
                 f"the file {name}", on_timeout=self.pane.dump)

    def type_line(self, line):
        self.pane.send_text(line)
        self.pane.send_keys("Enter")

    def test_arrows_still_work_after_ctrl_z_and_fg(self):
        # An interactive shell, for job control.
        server = TmuxServer(80, 25, "env -u ENV PS1='$ ' sh -i", self.work_dir)
        self.addCleanup(server.close)
        self.pane = server.pane()
        self.pane.wait_for_lines(lambda rows: rows[0].startswith("$"), "the prompt")
        self.type_line(f"cd {shlex.quote(self.work_dir)} && stty -g > stty_before")
        self.wait_file("stty_before")
        self.type_line(f"{shlex.quote(self.joypad)} pad")
        wait_for(lambda: "X 128 Y 128" in status_line(self.pane), "joypad's status",
                 on_timeout=self.pane.dump)

        self.pane.send_keys("C-z")
        # The report follows joypad's status line on the same row and may wrap.
        self.pane.wait_for_lines(lambda rows: "Stopped" in "".join(rows),
                                 "the shell to report the stop")
        self.assertEqual(self.pane.info("cursor_flag"), "1")
        self.type_line("fg")

        def status_after_fg(rows):
            fg_rows = [n for n, row in enumerate(rows) if row == "$ fg"]
            return fg_rows and any(row.startswith("X ") for row in rows[fg_rows[-1] + 1:])
        self.pane.wait_for_lines(status_after_fg, "joypad's status again after fg")
        self.pane.send_keys("Right")
        wait_for(lambda: any("X 255 Y 128" in row for row in self.pane.lines()),
                 "the arrow to push the stick", on_timeout=self.pane.dump)

        self.pane.send_keys("q")

        # Typed before joypad has gone, the line would be joypad's keys.
        def prompt_after_joypad(rows):
            status_rows = [n for n, row in enumerate(rows) if row.startswith("X ")]
            return status_rows and any(row.startswith("$") for row in rows[status_rows[-1] + 1:])
        self.pane.wait_for_lines(prompt_after_joypad, "the prompt after joypad")
        self.type_line("stty -g > stty_after")
        self.wait_file("stty_after")
        self.assertEqual(self.read_file("stty_before"), self.read_file("stty_after"))
        self.assertEqual(self.pane.info("cursor_flag"), "1")


if __name__ == "__main__":
    unittest.main()
