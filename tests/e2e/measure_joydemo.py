"""Figures about joydemo running in a real terminal, for the notes; no assertions.

    SUITE_BIN_DIR=build/release/bin python3 tests/e2e/measure_joydemo.py

Prints the passes per second of the figure loop (with the default sample duration
unless JOYDEMO_SAMPLE_US is set), the bytes sent to the terminal per move, and the share
of one core that joydemo takes while the calibration waits for a button and while the
figure stands still."""

import os
import shutil
import tempfile
import time

from base_cases import program_path
from js_event import EXTREME
from screens import UPPER_LEFT, LOWER_RIGHT, CONFIRMATION, help_rows
from session_script import write_session_script
from tmux_pane import TmuxServer, wait_for
from virtual_stick import VirtualStick

MEASURE_S = 5.0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat", encoding="ascii") as source:
        fields = source.read().rsplit(")", 1)[1].split()
    # utime and stime, fields 14 and 15 of the whole line
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_share(pid, seconds=MEASURE_S):
    start_cpu, start = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return (cpu_seconds(pid) - start_cpu) / (time.monotonic() - start)


def read_calls(pid):
    with open(f"/proc/{pid}/io", encoding="ascii") as source:
        return next(int(line.split()[1]) for line in source if line.startswith("syscr:"))


def reads_per_second(pid, seconds=MEASURE_S):
    """Each pass samples the device once, that is, reads it until it is empty: one read
    call a pass while nothing changes, besides a few for the tick and the keyboard."""
    start_reads, start = read_calls(pid), time.monotonic()
    time.sleep(seconds)
    return (read_calls(pid) - start_reads) / (time.monotonic() - start)


class Recording:
    """Everything joydemo writes to its terminal, via tmux pipe-pane."""

    def __init__(self, server, pane, path):
        self.path = path
        open(path, "wb").close()
        server.run("pipe-pane", "-O", "-t", pane.target, f"cat >> {path}")

    def size(self):
        return os.path.getsize(self.path)

    def since(self, offset):
        with open(self.path, "rb") as source:
            source.seek(offset)
            return source.read()

    def settle(self):
        """Until nothing more arrives for a while."""
        last = -1
        while self.size() != last:
            last = self.size()
            time.sleep(0.3)
        return last


def main():
    joydemo = program_path("joydemo")
    work_dir = tempfile.mkdtemp(prefix="joydemo-measure-")
    server = None
    try:
        device = os.path.join(work_dir, "js0")
        stick = VirtualStick(device)
        env = {"JOYDEMO_DEVICE": device}
        if "JOYDEMO_SAMPLE_US" in os.environ:
            env["JOYDEMO_SAMPLE_US"] = os.environ["JOYDEMO_SAMPLE_US"]
        command = write_session_script(work_dir, "joydemo", [joydemo], env)
        server = TmuxServer(80, 25, command, work_dir)
        pane = server.pane()
        recording = Recording(server, pane, os.path.join(work_dir, "output"))
        pane.wait_for_row(6, UPPER_LEFT[0])
        pid = int(open(os.path.join(work_dir, "joydemo.pid"), encoding="ascii").read())
        print(f"CPU share while the calibration waits for a button: {cpu_share(pid):.1%}")

        stick.set(x=-EXTREME, y=-EXTREME)
        stick.press_and_release()
        pane.wait_for_row(11, LOWER_RIGHT[0])
        stick.set(x=EXTREME, y=EXTREME)
        stick.press_and_release()
        pane.wait_for_row(17, CONFIRMATION)
        stick.centre()
        stick.press_and_release()
        pane.wait_for_lines(lambda rows: help_rows(rows) and rows[9][19:20] == "@",
                            "the help screen")
        print(f"CPU share while the figure stands still: {cpu_share(pid):.1%}")
        print(f"read calls per second while the figure stands still (about one a pass):"
              f" {reads_per_second(pid):.0f}")

        start = recording.settle()
        stick.set(x=EXTREME)
        wait_for(lambda: pane.find("@") == [(10, 80)], "the figure at the right edge")
        stick.set(x=0)
        moved = recording.since(start)[:recording.settle() - start]
        print(f"bytes sent for 60 moves to the right: {len(moved)}, {len(moved) / 60:.1f} per move")
        print(f"  the first two moves: {moved[:40]!r}")

        start = recording.settle()
        stick.set(y=EXTREME)
        wait_for(lambda: pane.find("@") == [(25, 80)], "the figure in the bottom right cell")
        stick.set(y=0)
        moved = recording.since(start)[:recording.settle() - start]
        print(f"bytes sent for 15 moves down: {len(moved)}, {len(moved) / 15:.1f} per move")
        print(f"  the first two moves: {moved[:40]!r}")

        # A held fire button 1 redraws the figure in a new colour in every pass.
        start = recording.settle()
        stick.set(fire_1=True)
        held_from = time.monotonic()
        time.sleep(MEASURE_S)
        stick.set(fire_1=False)
        held_s = time.monotonic() - held_from
        drawn = recording.since(start)[:recording.settle() - start].count(b"@")
        print(f"passes per second with fire button 1 held: {drawn / held_s:.0f}"
              f" ({drawn} redraws in {held_s:.2f} s)")

        stick.set(fire_1=True, fire_2=True)
        wait_for(lambda: os.path.exists(os.path.join(work_dir, "joydemo.status1")), "the end")
    finally:
        if server:
            server.close()
        shutil.rmtree(work_dir, True)


if __name__ == "__main__":
    main()
