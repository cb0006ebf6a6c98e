"""User instructions per move, counted by callgrind: a program (joydemo or a floor) on an
80x25 pseudo-terminal with a FIFO stick, the stick held right and left in legs of 60
moves, run twice with a short and a long stretch of moves; the difference of the two
counts over the difference of the moves leaves out the start, the calibration and the
end. Repeatable to a few instructions, where CPU time on a shared machine is not.

    python3 joydemo/bench/instructions_per_move.py build/release/bin/joydemo \\
        [build/release/bin/floor_stick ...]

For joydemo it also gives the inclusive count of FrameEncoder::update a move. Needs
valgrind (callgrind_annotate)."""

import fcntl
import os
import pty
import re
import select
import struct
import subprocess
import sys
import tempfile
import termios
import time

SHORT_MOVES = 200
LONG_MOVES = 1200
JS_AXIS, JS_BUTTON, JS_INIT = 0x02, 0x01, 0x80
SIGWINCH = 28


def record(time_ms, value, kind, number):
    return struct.pack("=IhBB", time_ms & 0xFFFFFFFF, value, kind, number)


def run(program, moves, calls_file):
    """The program under callgrind for `moves` moves or a few more; gives the moves made."""
    # Any build of joydemo, whatever its file is called, calibrates; the floors do not.
    is_joydemo = not os.path.basename(program).startswith("floor")
    directory = tempfile.mkdtemp(prefix="instructions-")
    fifo = os.path.join(directory, "stick")
    os.mkfifo(fifo, 0o600)
    feed = os.open(fifo, os.O_RDWR)

    def send(value, kind, number):
        os.write(feed, record(int(time.monotonic() * 1000), value, kind, number))

    for kind, number in ((JS_AXIS, 0), (JS_AXIS, 1), (JS_BUTTON, 0), (JS_BUTTON, 1)):
        send(0, kind | JS_INIT, number)
    pid, terminal = pty.fork()
    if pid == 0:
        os.environ.update({"JOYDEMO_DEVICE": fifo, "TERM": "xterm", "LC_ALL": "C.UTF-8"})
        os.execvp("valgrind", ["valgrind", "--tool=callgrind", "-q",
                               f"--callgrind-out-file={calls_file}", program])
    fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    os.kill(pid, SIGWINCH)
    output = bytearray()
    drawn = [0]

    def pump(seconds, until=lambda: False):
        end = time.monotonic() + seconds
        while not until():
            left = end - time.monotonic()
            if left <= 0:
                return False
            if select.select([terminal], [], [], min(left, 0.05))[0]:
                try:
                    chunk = os.read(terminal, 65536)
                except OSError:
                    return False
                output.extend(chunk)
                drawn[0] += chunk.count(b"@")
        return True

    def stick(x, y):
        send(x, JS_AXIS, 0)
        send(y, JS_AXIS, 1)

    def press():
        send(1, JS_BUTTON, 0)
        pump(0.5)
        send(0, JS_BUTTON, 0)
        pump(0.5)

    if is_joydemo:
        if not pump(60, lambda: b"Joystick-Kalibration" in output):
            raise RuntimeError(f"{program} never showed its calibration")
        for x, y in ((-32767, -32767), (32767, 32767), (0, 0)):
            stick(x, y)
            pump(0.3)
            press()
        if not pump(60, lambda: b"Joystickschalter" in output):
            raise RuntimeError(f"{program} never showed its help screen")
    pump(1.0)
    start = drawn[0]
    direction, leg, leg_start = 1, 55, 0
    while drawn[0] - start < moves:
        stick(direction * 32767, 0)
        if not pump(60, lambda: drawn[0] - start >= leg_start + leg):
            os.kill(pid, 9)
            raise RuntimeError(f"{program} stopped moving the figure")
        leg_start, direction, leg = drawn[0] - start, -direction, 60
    stick(0, 0)
    pump(1.0)
    moved = drawn[0] - start
    if is_joydemo:
        send(1, JS_BUTTON, 0)
        send(1, JS_BUTTON, 1)
    else:
        os.close(feed)  # the floors end when the stick's writer is gone
    pump(10)
    try:
        os.kill(pid, 15)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)
    return moved


def counts(calls_file):
    """All user instructions, and FrameEncoder::update's inclusive count (or None)."""
    annotated = subprocess.run(["callgrind_annotate", "--inclusive=yes", calls_file],
                               capture_output=True, text=True, check=True).stdout
    number = lambda line: int(line.split()[0].replace(",", ""))
    total = next(number(line) for line in annotated.splitlines() if "PROGRAM TOTALS" in line)
    update = next((number(line) for line in annotated.splitlines()
                   if re.search(r"FrameEncoder::update\(", line)), None)
    return total, update


def main():
    for program in sys.argv[1:]:
        with tempfile.TemporaryDirectory() as directory:
            short_file = os.path.join(directory, "short.out")
            long_file = os.path.join(directory, "long.out")
            short_moves = run(program, SHORT_MOVES, short_file)
            long_moves = run(program, LONG_MOVES, long_file)
            (short_total, short_update), (long_total, long_update) = (counts(short_file),
                                                                      counts(long_file))
        moves = long_moves - short_moves
        line = f"{program}: {(long_total - short_total) / moves:,.0f} instructions a move"
        if short_update is not None:
            line += f", FrameEncoder::update {(long_update - short_update) / moves:,.0f}"
        print(f"{line} ({short_moves} and {long_moves} moves)", flush=True)


if __name__ == "__main__":
    main()
