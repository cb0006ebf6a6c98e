#!/usr/bin/env python3
"""capture_joypad_beside_joydemo.py OUT.screen: joypad and joydemo as the README sets
them up, in one tmux window of 80x36 split in two (joydemo above in 80x25, joypad below
in 80x10, on its default FIFO), calibrated with the README's keys; writes the window,
both panes and the line between them, as a screen file (screen_file.h) once the figure
stands on the help screen.
Needs SUITE_BIN_DIR, the directory of the built programs, as the end-to-end tests do."""

import os
import shlex
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "e2e"))

from screens import CONFIRMATION, LOWER_RIGHT, calibration_screen, help_rows, wait_status  # noqa: E402
from tmux_pane import TmuxServer, pc_background, pc_foreground, wait_for  # noqa: E402
from virtual_stick import PRESS_S  # noqa: E402

WIDTH, HEIGHT, DEMO_ROWS = 80, 36, 25
GREY_ON_BLACK = 0x07
# tmux draws the line between the panes with this glyph, in the default colours.
DIVIDER = "─"


def program(name):
    return os.path.abspath(os.path.join(os.environ["SUITE_BIN_DIR"], name))


def pane_cells(pane):
    """The pane's rows as (glyph, PC colour byte) cells, the default colours as the PC's
    light grey on black, filled to the pane's size."""
    width, height = int(pane.info("pane_width")), int(pane.info("pane_height"))
    rows = []
    for styled_row in (pane.styled() + [[]] * height)[:height]:
        row = []
        for cell in styled_row[:width]:
            foreground = pc_foreground(cell)
            background = pc_background(cell)
            foreground = 7 if foreground is None else foreground
            background = 0 if background is None else background
            if cell.reverse:
                foreground, background = background, foreground
            colour = (background & 7) << 4 | foreground | (0x80 if cell.blink else 0)
            row.append((cell.char, colour))
        row += [(" ", GREY_ON_BLACK)] * (width - len(row))
        rows.append(row)
    return rows


def screen_file(rows):
    lines = [f"{WIDTH}x{len(rows)}"]
    for row in rows:
        runs = []
        for _, colour in row:
            if runs and runs[-1][0] == colour:
                runs[-1][1] += 1
            else:
                runs.append([colour, 1])
        lines.append("|" + "".join(glyph for glyph, _ in row) + "|" +
                     "".join(f" {colour:02X}x{length}" for colour, length in runs))
    return "\n".join(lines) + "\n"


def calibrate(pad, demo):
    """The README's keys: Home and Space, Page Down and Space, Space once more, each after
    the one before has shown."""
    steps = [("Home", None), ("Space", lambda: demo.wait_for_row(11, LOWER_RIGHT[0])),
             ("PgDn", None), ("Space", lambda: demo.wait_for_row(17, CONFIRMATION)),
             ("Space", lambda: demo.wait_for_lines(
                 lambda rows: help_rows(rows) and rows[9][19:20] == "@", "the help screen"))]
    for key, seen in steps:
        pad.send_keys(key)
        if seen:
            seen()
            wait_status(pad, "F1 up", "F2 up")
            time.sleep(PRESS_S)


def capture(out_path):
    work_dir = tempfile.mkdtemp(prefix="pictures-")
    server = None
    try:
        in_work_dir = f"cd {shlex.quote(work_dir)} && exec "
        # joypad found on PATH, as an installed one is, and both programs meeting at
        # joypad's default FIFO, kept in the capture's own directory: nothing that the
        # picture shows depends on where that is.
        on_path = f"PATH={shlex.quote(os.environ['SUITE_BIN_DIR'])}:\"$PATH\" "
        at_default_fifo = f"XDG_RUNTIME_DIR={shlex.quote(work_dir)} "
        server = TmuxServer(WIDTH, HEIGHT, in_work_dir + "env -u JOYDEMO_DEVICE " +
                            at_default_fifo + on_path + "joypad", work_dir)
        wait_status(server.pane(0), "no reader")
        # joydemo above joypad, as the recipe splits them; the panes count from the top.
        server.run("split-window", "-v", "-b", "-l", str(DEMO_ROWS), "-t", "e2e:0.0",
                   in_work_dir + "env -u JOYDEMO_DEVICE " + at_default_fifo +
                   shlex.quote(program("joydemo")))
        demo, pad = server.pane(0), server.pane(1)
        demo.wait_for_lines(lambda rows: rows == calibration_screen(1), "the calibration screen")
        wait_status(pad, "reading")
        calibrate(pad, demo)

        def settled():
            # The same window twice over half a second: nothing is still on its way.
            before = (pane_cells(pad), pane_cells(demo))
            time.sleep(0.5)
            return before if before == (pane_cells(pad), pane_cells(demo)) else None

        pad_rows, demo_rows = wait_for(settled, "the window to settle", on_timeout=demo.dump)
        divider = [[(DIVIDER, GREY_ON_BLACK)] * WIDTH]
        with open(out_path, "w", encoding="utf-8") as out:
            out.write(screen_file(demo_rows + divider + pad_rows))
    finally:
        if server:
            server.close()
        shutil.rmtree(work_dir, True)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: capture_joypad_beside_joydemo.py OUT.screen")
    capture(sys.argv[1])
