"""joypad at a terminal that reports key releases (the kitty keyboard protocol): tmux
reports none, so the test types the reports themselves, byte for byte, as kitty, foot or
WezTerm send them once joypad has asked for them."""

import os
import shlex
import shutil
import tempfile
import time
import unittest

from base_cases import program_path
from js_event import FifoReader
from screens import status_line, wait_status
from session_script import write_session_script
from tmux_pane import TmuxServer, wait_for

LATCH_HINT = "A push stays until C or its opposite."
HELD_HINT = "A push lasts while its key is held."

RIGHT_DOWN = b"\x1b[C"
RIGHT_REPEAT = b"\x1b[1;1:2C"
RIGHT_UP = b"\x1b[1;1:3C"
PAGE_DOWN_DOWN = b"\x1b[6~"
PAGE_DOWN_UP = b"\x1b[6;1:3~"
SPACE_DOWN = b"\x1b[32u"
SPACE_UP = b"\x1b[32;1:3u"
CTRL_C = b"\x1b[99;5u"
CTRL_Z = b"\x1b[122;5u"

# Longer than anything of the latch's or the buttons' timing (0.7 s): what is still
# pushed after it is held, not timed.
HOLD_S = 2.0


class JoypadWithKeyReleases(unittest.TestCase):
    def setUp(self):
        self.work_dir = tempfile.mkdtemp(prefix="joypad-release-e2e-")
        self.addCleanup(shutil.rmtree, self.work_dir, True)
        self.fifo = os.path.join(self.work_dir, "pad")
        command = write_session_script(self.work_dir, "joypad",
                                       [program_path("joypad"), self.fifo], {})
        self.server = TmuxServer(60, 25, command, self.work_dir)
        self.addCleanup(self.server.close)
        self.pane = self.server.pane()

    def type_bytes(self, data):
        self.pane.server.run("send-keys", "-H", "-t", self.pane.target,
                             *(f"{byte:02x}" for byte in data))

    def hint_shown(self, hint):
        return self.pane.wait_for_lines(lambda rows: hint in rows, f"the hint {hint!r}")

    def test_keys_act_while_held_after_the_first_release(self):
        wait_status(self.pane, "X 128 Y 128", "F1 up", "F2 up")
        self.hint_shown(LATCH_HINT)
        records = FifoReader(self, self.fifo).records

        def reader_gets(x, y):
            """The reader's latest axes are `x`, `y`, as the status line says."""
            def latest():
                axes = {number: value for _, value, kind, number in records() if kind & 0x7F == 2}
                return axes.get(0) == x and axes.get(1) == y
            wait_for(latest, f"the reader to get X {x} Y {y}", on_timeout=self.pane.dump)

        # Until a release shows up, a press latches as at any terminal.
        self.type_bytes(RIGHT_DOWN)
        wait_status(self.pane, "X 255 Y 128", reader=records)
        # The release: from now on keys act while held, and the latch is let go.
        self.type_bytes(RIGHT_UP)
        wait_status(self.pane, "X 128 Y 128", reader=records)
        rows = self.hint_shown(HELD_HINT)
        self.assertNotIn(LATCH_HINT, rows)

        self.type_bytes(RIGHT_DOWN)
        wait_status(self.pane, "X 255 Y 128", reader=records)
        time.sleep(HOLD_S)
        self.type_bytes(RIGHT_REPEAT)
        time.sleep(HOLD_S)
        self.assertIn("X 255 Y 128", status_line(self.pane), "held while the key is down")
        reader_gets(32767, 0)
        self.type_bytes(RIGHT_UP)
        wait_status(self.pane, "X 128 Y 128", reader=records)
        reader_gets(0, 0)

        self.type_bytes(PAGE_DOWN_DOWN + SPACE_DOWN)
        wait_status(self.pane, "X 255 Y 255", "F1 down", reader=records)
        time.sleep(HOLD_S)
        self.assertIn("X 255 Y 255  F1 down", status_line(self.pane))
        reader_gets(32767, 32767)
        self.type_bytes(SPACE_UP)
        wait_status(self.pane, "X 255 Y 255", "F1 up", reader=records)
        self.type_bytes(PAGE_DOWN_UP)
        wait_status(self.pane, "X 128 Y 128", "F1 up", reader=records)

        # Ctrl+C as the protocol reports it still quits, and the terminal is as before.
        self.type_bytes(CTRL_C)
        path = os.path.join(self.work_dir, "joypad.status1")
        wait_for(lambda: os.path.exists(path), "joypad to end", on_timeout=self.pane.dump)
        with open(path, encoding="utf-8") as status:
            self.assertEqual(status.read().strip(), "0")
        with open(os.path.join(self.work_dir, "joypad.stty_before"), encoding="utf-8") as before, \
                open(os.path.join(self.work_dir, "joypad.stty_after1"), encoding="utf-8") as after:
            self.assertEqual(before.read(), after.read())
        self.assertEqual(records()[-4:][0][1:], (0, 2, 0), "centred at the end")
        self.assertFalse(os.path.exists(self.fifo))

    def test_a_terminal_that_reports_no_releases_keeps_the_latch(self):
        wait_status(self.pane, "X 128 Y 128")
        self.type_bytes(RIGHT_DOWN)
        wait_status(self.pane, "X 255 Y 128")
        time.sleep(HOLD_S)
        self.type_bytes(b"j")
        wait_status(self.pane, "X 255 Y 128", "F1 down")
        wait_status(self.pane, "X 255 Y 128", "F1 up")
        self.assertIn(LATCH_HINT, self.pane.lines())
        self.assertNotIn(HELD_HINT, self.pane.lines())
        self.type_bytes(b"q")
        wait_for(lambda: os.path.exists(os.path.join(self.work_dir, "joypad.status1")),
                 "joypad to end", on_timeout=self.pane.dump)


class CtrlZReportedAsAKey(unittest.TestCase):
    """With every key reported, Ctrl+Z reaches joypad as a key, not as the stop signal:
    joypad stops itself, and fg brings it back with keys still held."""

    def setUp(self):
        self.work_dir = tempfile.mkdtemp(prefix="joypad-release-e2e-")
        self.addCleanup(shutil.rmtree, self.work_dir, True)
        # An interactive shell, for job control.
        server = TmuxServer(80, 25, "env -u ENV PS1='$ ' sh -i", self.work_dir)
        self.addCleanup(server.close)
        self.pane = server.pane()

    def type_bytes(self, data):
        self.pane.server.run("send-keys", "-H", "-t", self.pane.target,
                             *(f"{byte:02x}" for byte in data))

    def type_line(self, line):
        self.pane.send_text(line)
        self.pane.send_keys("Enter")

    def wait_file(self, name):
        """The file `name` once the shell has written its whole line."""
        path = os.path.join(self.work_dir, name)

        def whole():
            if not os.path.exists(path):
                return None
            with open(path, encoding="utf-8") as source:
                text = source.read()
            return text if text.endswith("\n") else None
        return wait_for(whole, f"the file {name}", on_timeout=self.pane.dump)

    def test_ctrl_z_as_a_key_stops_and_fg_holds_keys_again(self):
        self.pane.wait_for_lines(lambda rows: rows[0].startswith("$"), "the prompt")
        self.type_line(f"cd {shlex.quote(self.work_dir)} && stty -g > stty_before")
        self.wait_file("stty_before")
        self.type_line(f"{shlex.quote(program_path('joypad'))} pad")
        wait_status(self.pane, "X 128 Y 128")
        self.type_bytes(RIGHT_UP)
        self.pane.wait_for_lines(lambda rows: HELD_HINT in rows, "the hint for keys held")

        self.type_bytes(CTRL_Z)
        self.pane.wait_for_lines(lambda rows: "Stopped" in "".join(rows),
                                 "the shell to report the stop")
        self.type_line("fg")

        def status_after_fg(rows):
            fg_rows = [n for n, row in enumerate(rows) if row == "$ fg"]
            return fg_rows and any(row.startswith("X ") for row in rows[fg_rows[-1] + 1:])
        self.pane.wait_for_lines(status_after_fg, "joypad's status again after fg")
        self.type_bytes(RIGHT_DOWN)
        wait_status(self.pane, "X 255 Y 128")
        time.sleep(HOLD_S)
        self.assertIn("X 255 Y 128", status_line(self.pane))
        self.type_bytes(RIGHT_UP)
        wait_status(self.pane, "X 128 Y 128")

        self.type_bytes(b"\x1b[113u")  # q

        # Typed before joypad has gone, the line would be joypad's keys.
        def prompt_after_joypad(rows):
            status_rows = [n for n, row in enumerate(rows) if row.startswith("X ")]
            return status_rows and any(row.startswith("$") for row in rows[status_rows[-1] + 1:])
        self.pane.wait_for_lines(prompt_after_joypad, "the prompt after joypad")
        self.type_line("stty -g > stty_after")
        self.assertEqual(self.wait_file("stty_before"), self.wait_file("stty_after"))


if __name__ == "__main__":
    unittest.main()
