"""A private tmux server for one test, and what a test needs to see and drive its panes."""

import os
import re
import shutil
import subprocess
import time

DEFAULT_TIMEOUT_S = 20.0
POLL_INTERVAL_S = 0.02


class ConditionTimeout(AssertionError):
    pass


def wait_for(condition, description, timeout_s=DEFAULT_TIMEOUT_S, on_timeout=None):
    """Polls `condition` until it gives a true value, which is returned."""
    deadline = time.monotonic() + timeout_s
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            detail = on_timeout() if on_timeout else ""
            raise ConditionTimeout(
                f"timed out after {timeout_s} s waiting for {description}\n{detail}")
        time.sleep(POLL_INTERVAL_S)


def tmux_environment():
    env = dict(os.environ)
    # Inside a tmux session $TMUX would make tmux refuse to start another one.
    env.pop("TMUX", None)
    env.pop("TMUX_PANE", None)
    env["LANG"] = "C.UTF-8"
    env["LC_ALL"] = "C.UTF-8"
    return env


class TmuxServer:
    """One tmux server on its own socket, killed by close() whatever happened (the
    tests register close() as a clean-up as soon as the server is up)."""

    def __init__(self, width, height, command, work_dir, launcher=()):
        """`launcher` prefixes the command that starts the server, e.g. to start it in
        another namespace; the other tmux commands reach it through its socket."""
        self.tmux = shutil.which(os.environ.get("E2E_TMUX", "tmux"))
        if self.tmux is None:
            raise RuntimeError("tmux not found")
        # A socket of its own in the test's directory, gone with it.
        self.socket = os.path.join(work_dir, "tmux.sock")
        self.env = tmux_environment()
        config = os.path.join(work_dir, "tmux.conf")
        with open(config, "w", encoding="utf-8") as out:
            # No status line: the pane gets all the rows asked for. (Without a client the
            # window keeps the size given to new-session.)
            out.write("set -g status off\nset -g history-limit 0\n")
        try:
            self.run("-f", config, "new-session", "-d", "-s", "e2e", "-x", str(width),
                     "-y", str(height), command, launcher=launcher)
        except BaseException:
            self.close()
            raise

    def run(self, *args, check=True, launcher=()):
        result = subprocess.run([*launcher, self.tmux, "-S", self.socket, *args], env=self.env,
                                capture_output=True, text=True, encoding="utf-8", errors="replace")
        if check and result.returncode != 0:
            raise RuntimeError(f"tmux {' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout

    def close(self):
        subprocess.run([self.tmux, "-S", self.socket, "kill-server"], env=self.env,
                       capture_output=True)

    def pane(self, index=0):
        return Pane(self, f"e2e:0.{index}")

    def split(self, lines, command):
        """A second pane of `lines` rows below the first."""
        self.run("split-window", "-v", "-l", str(lines), "-t", "e2e:0.0", command)
        return self.pane(1)


SGR = re.compile(r"\x1b\[([0-9;:]*)m")


class Cell:
    __slots__ = ("char", "fg", "bg", "bold", "blink", "reverse")

    def __init__(self, char, style):
        self.char = char
        self.fg, self.bg, self.bold, self.blink, self.reverse = style

    def __repr__(self):
        return f"Cell({self.char!r}, fg={self.fg}, bg={self.bg})"


# Terminal colour numbers in the order of the PC's: black, blue, green, cyan, red,
# magenta, brown, light grey, then the bright ones.
ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15]
PC_OF_ANSI = {ansi: pc for pc, ansi in enumerate(ANSI_OF_PC)}


def parse_styled(text):
    """Rows of Cells from `capture-pane -e` output. Colours are terminal colour numbers
    0..15 (None for the default); a bold normal colour counts as its bright one."""
    rows = []
    # tmux sends only what changes from the cell before, across line ends too.
    style = [None, None, False, False, False]
    for line in text.split("\n"):
        cells = []
        position = 0
        for match in SGR.finditer(line):
            for char in line[position:match.start()]:
                cells.append(Cell(char, tuple(style)))
            position = match.end()
            apply_sgr(style, match.group(1))
        for char in line[position:]:
            cells.append(Cell(char, tuple(style)))
        rows.append(cells)
    return rows


def apply_sgr(style, parameters):
    values = [int(p) if p else 0 for p in re.split("[;:]", parameters)] if parameters else [0]
    i = 0
    while i < len(values):
        value = values[i]
        if value == 0:
            style[:] = [None, None, False, False, False]
        elif value == 1:
            style[2] = True
        elif value == 22:
            style[2] = False
        elif value in (5, 6):
            style[3] = True
        elif value == 25:
            style[3] = False
        elif value == 7:
            style[4] = True
        elif value == 27:
            style[4] = False
        elif 30 <= value <= 37:
            style[0] = value - 30
        elif 90 <= value <= 97:
            style[0] = value - 90 + 8
        elif value == 39:
            style[0] = None
        elif 40 <= value <= 47:
            style[1] = value - 40
        elif 100 <= value <= 107:
            style[1] = value - 100 + 8
        elif value == 49:
            style[1] = None
        elif value in (38, 48) and i + 2 < len(values) and values[i + 1] == 5:
            style[0 if value == 38 else 1] = values[i + 2]
            i += 2
        elif value in (38, 48) and i + 4 < len(values) and values[i + 1] == 2:
            style[0 if value == 38 else 1] = ("rgb", values[i + 2], values[i + 3], values[i + 4])
            i += 4
        i += 1


def pc_foreground(cell):
    """The PC colour 0..15 a cell's foreground shows, or None for the default colour."""
    fg = cell.fg
    if fg is None or not isinstance(fg, int) or fg > 15:
        return None
    if cell.bold and fg < 8:
        fg += 8
    return PC_OF_ANSI[fg]


def pc_background(cell):
    bg = cell.bg
    if bg is None or not isinstance(bg, int) or bg > 15:
        return None
    return PC_OF_ANSI[bg]


class Pane:
    def __init__(self, server, target):
        self.server = server
        self.target = target

    def lines(self):
        """The visible screen as text rows, trailing blanks dropped."""
        text = self.server.run("capture-pane", "-p", "-t", self.target)
        rows = [row.rstrip() for row in text.split("\n")]
        height = self.height()
        rows = (rows + [""] * height)[:height]
        return rows

    def styled(self):
        """The visible screen as rows of Cells (see parse_styled)."""
        return parse_styled(self.server.run("capture-pane", "-p", "-e", "-N", "-t", self.target))

    def cell(self, row, column):
        """The cell at `row`, `column`, counted from 1; a blank Cell beyond the row's end."""
        rows = self.styled()
        if row - 1 < len(rows) and column - 1 < len(rows[row - 1]):
            return rows[row - 1][column - 1]
        return Cell(" ", (None, None, False, False, False))

    def info(self, field):
        return self.server.run("display-message", "-p", "-t", self.target,
                               "#{" + field + "}").strip()

    def height(self):
        return int(self.info("pane_height"))

    def send_keys(self, *keys):
        self.server.run("send-keys", "-t", self.target, *keys)

    def send_text(self, text):
        self.server.run("send-keys", "-l", "-t", self.target, text)

    def dump(self):
        return "screen:\n" + "\n".join(f"{n + 1:2}|{row}" for n, row in enumerate(self.lines()))

    def wait_for_lines(self, predicate, description, timeout_s=DEFAULT_TIMEOUT_S):
        """Until `predicate` holds for the screen's rows; gives those rows."""
        def satisfied():
            rows = self.lines()
            return rows if predicate(rows) else None
        return wait_for(satisfied, description, timeout_s, self.dump)

    def wait_for_row(self, row, text, timeout_s=DEFAULT_TIMEOUT_S):
        return self.wait_for_lines(lambda rows: rows[row - 1] == text,
                                   f"row {row} to read {text!r}", timeout_s)

    def find(self, char):
        """Every (row, column) where `char` shows, counted from 1."""
        return [(r + 1, c + 1) for r, row in enumerate(self.lines()) for c, ch in enumerate(row)
                if ch == char]
