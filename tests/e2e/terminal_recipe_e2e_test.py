"""The recipe of README.md and joydemo(1) for a terminal that shows joydemo's 80x25 whole,
tried as a user meets it: the terminal is a pane of an outer tmux, 80x24 as most
terminals open, made as tall as the recipe asks (resize-window standing for the user
who makes the window taller), and in it the recipe's own tmux commands start an inner
tmux. What the outer pane shows is what the user sees: joydemo's 25 rows must all be
there, and a terminal left too small must show joydemo's warning rather than hide rows
unseen, as a tmux window larger than its client does."""

import os
import shlex
import shutil
import subprocess
import tempfile
import unittest

from base_cases import program_path
from screens import calibration_screen
from tmux_pane import TmuxServer, tmux_environment, wait_for
from virtual_stick import VirtualStick

WIDTH = 80
# As README.md and joydemo(1) give them, the programs named by their built paths: the
# inner tmux's shells are login shells, which set PATH anew.
ALONE = "tmux new-session {joydemo}"
ALONE_WITHOUT_STATUS = "tmux new-session {joydemo} \\; set status off"
BESIDE_JOYPAD = ("tmux new-session \\; set status off \\; split-window -v -l 10 {joypad} \\; "
                 "select-pane -U")
TOO_SMALL = "Terminal zu klein: 80x25 Zeichen nötig. Fenster vergrößern."
DIVIDER = "─" * WIDTH


class RecipeInANestedTmux(unittest.TestCase):
    def setUp(self):
        self.work_dir = tempfile.mkdtemp(prefix="e2e-recipe-")
        self.addCleanup(shutil.rmtree, self.work_dir, True)
        self.home = os.path.join(self.work_dir, "home")
        self.inner_sockets = os.path.join(self.work_dir, "inner")
        os.mkdir(self.home)
        os.mkdir(self.inner_sockets, 0o700)

    def start_terminal(self, rows, stick=None):
        """The outer pane at 80x24, a shell in it, grown to `rows`. No user's tmux
        configuration, an inner tmux server of the test's own, and joypad's default FIFO
        in the test's directory; `stick`, a FIFO, is joydemo's when given."""
        env = {"HOME": self.home, "TMUX_TMPDIR": self.inner_sockets, "SHELL": "/bin/sh",
               "XDG_RUNTIME_DIR": self.work_dir, "PS1": "$ "}
        assignments = [f"{name}={value}" for name, value in env.items()]
        if stick:
            assignments.append(f"JOYDEMO_DEVICE={stick}")
        unset = ["-u", "TMUX", "-u", "TMUX_PANE"] + ([] if stick else ["-u", "JOYDEMO_DEVICE"])
        self.outer = TmuxServer(WIDTH, 24, shlex.join(["env", *unset, *assignments, "sh"]),
                                self.work_dir)
        self.addCleanup(self.outer.close)
        self.addCleanup(self.close_inner_server)
        self.terminal = self.outer.pane()
        self.outer.run("resize-window", "-x", str(WIDTH), "-y", str(rows))
        wait_for(lambda: self.terminal.height() == rows, f"the terminal to have {rows} rows")

    def inner_tmux(self, *command):
        """A command to the recipe's own tmux server."""
        env = tmux_environment()
        env["TMUX_TMPDIR"] = self.inner_sockets
        return subprocess.run([self.outer.tmux, *command], env=env, capture_output=True)

    def close_inner_server(self):
        self.inner_tmux("kill-server")

    def run_recipe(self, recipe):
        self.terminal.send_text(recipe.format(joydemo=shlex.quote(program_path("joydemo")),
                                              joypad=shlex.quote(program_path("joypad"))))
        self.terminal.send_keys("Enter")

    def start_beside_joypad(self, rows):
        """The split, then joydemo typed in the upper pane once joypad's status line
        shows, as the recipe says: before that joypad may not have made its FIFO."""
        self.start_terminal(rows)
        self.run_recipe(BESIDE_JOYPAD)
        self.wait_for_view(lambda shown: shown[rows - 1].startswith("X 128 Y 128"),
                           "joypad's status line in the lower pane")
        self.terminal.send_text(shlex.quote(program_path("joydemo")))
        self.terminal.send_keys("Enter")

    def wait_for_view(self, predicate, description):
        return self.terminal.wait_for_lines(predicate, description)

    def check_alone(self, rows, recipe):
        stick = VirtualStick(os.path.join(self.work_dir, "stick"))
        self.addCleanup(stick.close)
        self.start_terminal(rows, stick.path)
        self.run_recipe(recipe)
        return self.wait_for_view(lambda shown: shown[:25] == calibration_screen(1),
                                  "joydemo's 25 rows in the terminal")

    def test_alone_in_26_rows_above_the_status_line(self):
        seen = self.check_alone(26, ALONE)
        self.assertTrue(seen[25].startswith("[0] 0:"), seen[25])

    def test_alone_in_25_rows_without_the_status_line(self):
        self.check_alone(25, ALONE_WITHOUT_STATUS)

    def test_beside_joypad_in_36_rows(self):
        self.start_beside_joypad(36)
        seen = self.wait_for_view(
            lambda shown: shown[:25] == calibration_screen(1) and shown[25] == DIVIDER and
            shown[35].startswith("X 128 Y 128") and "reading" in shown[35],
            "joydemo's 25 rows above joypad reading its FIFO")
        self.assertIn("fire button 1", "\n".join(seen[26:35]))
        # To joypad's pane, as Ctrl+B and the down arrow go there, whose keys move the stick.
        self.inner_tmux("select-pane", "-D")
        self.terminal.send_keys("Right")
        self.wait_for_view(lambda shown: shown[35].startswith("X ") and
                           not shown[35].startswith("X 128 ") and
                           shown[:25] == calibration_screen(1),
                           "joypad to push the stick right, joydemo's rows still whole")

    def test_beside_joypad_left_at_24_rows_warns_on_a_row_that_shows(self):
        self.start_beside_joypad(24)
        # joydemo's pane has 24 - 1 - 10 = 13 rows, its last one the warning.
        self.wait_for_view(lambda shown: shown[12] == TOO_SMALL and shown[13] == DIVIDER,
                           "joydemo's warning above joypad")


if __name__ == "__main__":
    unittest.main()
