"""An exercise at a shell in a real terminal, with a standard input that is a pipe set to
non-blocking, as some launchers and shells leave it: the answers that come late are
waited for, not taken for the end of the input."""

import os
import shlex
import shutil
import tempfile
import unittest

from base_cases import program_path
from session_script import AFTER
from tmux_pane import TmuxServer, wait_for

ANSWERS = "12 Hans\\n13 Meier\\n"


class NonBlockingInput(unittest.TestCase):
    def setUp(self):
        self.namedemo = program_path("namedemo")
        self.wrapper = program_path("nonblocking_stdin")
        self.work_dir = tempfile.mkdtemp(prefix="exercises-e2e-")
        self.addCleanup(shutil.rmtree, self.work_dir, ignore_errors=True)

    def read_file(self, name):
        with open(os.path.join(self.work_dir, name), "rb") as source:
            return source.read()

    def test_late_answers_on_a_non_blocking_pipe_are_read_as_from_a_plain_one(self):
        # The same answers, once at once through a plain pipe, once half a second late
        # through a pipe the wrapper makes non-blocking; the greeting goes to the screen.
        program = shlex.quote(self.namedemo)
        script = "\n".join([
            f"cd {shlex.quote(self.work_dir)} || exit 1",
            f"printf '{ANSWERS}' | {program} > plain",
            f"(sleep 0.5; printf '{ANSWERS}') | {shlex.quote(self.wrapper)} {program} > late",
            "echo $? > status.tmp; mv status.tmp status",
            f"(sleep 0.5; printf '{ANSWERS}') | {shlex.quote(self.wrapper)} {program}",
            f"printf '\\n%s\\n' {shlex.quote(AFTER)}",
            "exec sleep 100000",
        ])
        with open(os.path.join(self.work_dir, "session.sh"), "w", encoding="utf-8") as out:
            out.write(script + "\n")
        server = TmuxServer(80, 25, f"sh {shlex.quote(os.path.join(self.work_dir, 'session.sh'))}",
                            self.work_dir)
        self.addCleanup(server.close)
        pane = server.pane()

        rows = pane.wait_for_lines(lambda rows: AFTER in rows, "namedemo to end")
        wait_for(lambda: os.path.exists(os.path.join(self.work_dir, "status")), "the status")
        self.assertEqual(self.read_file("status"), b"0\n")
        self.assertEqual(self.read_file("late"), self.read_file("plain"))
        self.assertIn(b"12 Hans", self.read_file("plain"))
        self.assertTrue(any("12 Hans" in row for row in rows), "the greeting on the screen")


if __name__ == "__main__":
    unittest.main()
