"""What a terminal sends in answer to a question (a control string) is no key: fed to
joypad it moves no stick and presses no button, fed to joydemo while it calibrates it is
no Break."""

import fcntl
import os
import shutil
import tempfile
import termios
import unittest

from base_cases import program_path
from js_event import EXTREME, JS_EVENT_AXIS, JS_EVENT_BUTTON, FifoReader
from screens import LOWER_RIGHT, calibration_screen, help_rows, wait_status
from session_script import write_session_script
from tmux_pane import TmuxServer, wait_for
from virtual_stick import VirtualStick

# The tokenizer's limit on a control string's body (InputTokenizer::string_length_limit).
STRING_LENGTH_LIMIT = 4096

BACKGROUND_COLOUR_ST = b"\x1b]11;rgb:1e1e/1e1e/1e1e\x1b\\"
BACKGROUND_COLOUR_BEL = b"\x1b]11;rgb:1e1e/1e1e/1e1e\x07"
# A capability answer, with two Ctrl+C in it as a hostile one could carry: read as keys
# they would end joypad, and joydemo at once (a second Break).
CAPABILITY_WITH_CTRL_C = b"\x1bP1+r544e=787465726d\x03\x03\x1b\\"
# Without its terminator and cut past the limit, every byte a key of joypad's or Break.
UNTERMINATED = b"\x1b_" + (b"1b wasdjk\x03" * 500)[:STRING_LENGTH_LIMIT + 100]
REPLIES = (BACKGROUND_COLOUR_ST, BACKGROUND_COLOUR_BEL, CAPABILITY_WITH_CTRL_C, UNTERMINATED)


def send_bytes(pane, data):
    """Into the pane's input in one go (tmux takes some 5000 bytes a command)."""
    pane.server.run("send-keys", "-t", pane.target, "-H", *(f"{byte:02x}" for byte in data))


def unread_input(fd):
    """How many bytes wait in the terminal `fd` for its program to read them."""
    pending = bytearray(4)
    fcntl.ioctl(fd, termios.FIONREAD, pending)
    return int.from_bytes(pending, "little")


class RepliesTest(unittest.TestCase):
    def setUp(self):
        self.work_dir = tempfile.mkdtemp(prefix="replies-e2e-")
        self.addCleanup(shutil.rmtree, self.work_dir, True)

    def run_in_tmux(self, name, program, env):
        command = write_session_script(self.work_dir, name, program, env)
        server = TmuxServer(80, 25, command, self.work_dir)
        self.addCleanup(server.close)
        return server.pane()

    def feed(self, pane, name, replies):
        """Each reply, and waits until `name` has read it."""
        tty = os.open(pane.info("pane_tty"), os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        self.addCleanup(os.close, tty)
        for reply in replies:
            send_bytes(pane, reply)
            wait_for(lambda: unread_input(tty) == 0 or not self.still_running(name),
                     f"{name} to read the reply", on_timeout=pane.dump)
            self.assertTrue(self.still_running(name), f"{name} ended by {reply[:12]!r}")

    def still_running(self, name):
        return not os.path.exists(os.path.join(self.work_dir, f"{name}.status1"))


class Joypad(RepliesTest):
    def test_replies_move_nothing_and_press_nothing(self):
        fifo = os.path.join(self.work_dir, "pad")
        pane = self.run_in_tmux("joypad", [program_path("joypad"), fifo], {})
        wait_for(lambda: os.path.exists(fifo), "the FIFO", on_timeout=pane.dump)
        records = FifoReader(self, fifo).records

        wait_for(lambda: len(records()) >= 4, "the initial state")
        wait_status(pane, "X 128 Y 128", "F1 up", "F2 up", "reading")
        self.feed(pane, "joypad", REPLIES)
        # The cursor key's ESC ends the unterminated string; the key itself counts.
        pane.send_keys("Right")
        wait_status(pane, "X 255 Y 128", "F1 up", "F2 up")
        wait_for(lambda: len(records()) >= 8, "the push right")
        self.assertTrue(self.still_running("joypad"), pane.dump())
        # Since the initial state one state alone, the push (each state is sent whole):
        # no other move, no button.
        self.assertEqual([(value, kind, number) for _, value, kind, number in records()[4:]],
                         [(EXTREME, JS_EVENT_AXIS, 0), (0, JS_EVENT_AXIS, 1),
                          (0, JS_EVENT_BUTTON, 0), (0, JS_EVENT_BUTTON, 1)])
        pane.send_keys("q")
        wait_for(lambda: not self.still_running("joypad"), "joypad to end", on_timeout=pane.dump)


class JoydemoCalibration(RepliesTest):
    def test_replies_during_the_calibration_wait_are_no_break(self):
        device = os.path.join(self.work_dir, "js0")
        stick = VirtualStick(device)
        self.addCleanup(stick.close)
        pane = self.run_in_tmux("joydemo", [program_path("joydemo")], {"JOYDEMO_DEVICE": device})
        pane.wait_for_lines(lambda rows: rows == calibration_screen(1), "the calibration screen")
        self.feed(pane, "joydemo", REPLIES)
        # A Break taken from them would end joydemo at the next text, the next prompt.
        stick.set(x=-EXTREME, y=-EXTREME)
        stick.press_and_release()
        pane.wait_for_row(11, LOWER_RIGHT[0])
        stick.set(x=EXTREME, y=EXTREME)
        stick.press_and_release()
        pane.wait_for_lines(lambda rows: rows == calibration_screen(3), "the confirmation")
        stick.centre()
        stick.press_and_release()
        pane.wait_for_lines(lambda rows: help_rows(rows) and rows[9][19:20] == "@",
                            "the help screen with the figure")
        self.assertTrue(self.still_running("joydemo"), pane.dump())
        stick.set(fire_1=True, fire_2=True)
        wait_for(lambda: not self.still_running("joydemo"), "joydemo to end by both buttons",
                 on_timeout=pane.dump)
        with open(os.path.join(self.work_dir, "joydemo.status1"), encoding="utf-8") as status:
            self.assertEqual(int(status.read()), 0)


if __name__ == "__main__":
    unittest.main()
