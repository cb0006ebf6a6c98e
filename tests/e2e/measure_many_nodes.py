"""Figures for the notes, no assertions: what a plug-in costs joydemo while its pad is
away, in a /dev/input of many nodes (the test input devices, so it needs root and FUSE).

    SUITE_BIN_DIR=build/release/bin python3 tests/e2e/measure_many_nodes.py [10,100,1000]

For each count of nodes, joydemo takes the pad at event0 among keyboards at event1 on,
the pad is unplugged, and mice are plugged in one by one at new nodes, then the pad again.
It prints joydemo's CPU time for the loss's first look (at every node, once) and for each
plug-in (least / median / most), and, in a second run under strace, the system calls of
the plug-ins and the names opened under /dev/input: a wake that looks only at the names
the event names costs the same whatever the count of nodes."""

import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import time

from base_cases import program_path
from input_devices import InputNamespace, unavailable_reason
from sample_devices import KEYBOARD, MOUSE, PAD

PLUG_INS = 40
TRACED_PLUG_INS = 10
# The system calls joydemo sleeps in.
POLL_CALLS = ("7", "271")  # poll, ppoll (x86-64)


class Joydemo:
    """joydemo inside the namespace on a terminal of its own, its output taken in."""

    def __init__(self, devices):
        self.pid, self.terminal = pty.fork()
        if self.pid == 0:
            os.environ.update({"JOYDEMO_DEVICE": "/dev/input/event0", "TERM": "xterm",
                               "LC_ALL": "C.UTF-8"})
            command = devices.command(program_path("joydemo"))
            os.execvp(command[0], command)
        self.output = bytearray()

    def pump(self, seconds, until=lambda: False):
        end = time.monotonic() + seconds
        while not until():
            left = end - time.monotonic()
            if left <= 0:
                return False
            if select.select([self.terminal], [], [], min(left, 0.01))[0]:
                try:
                    self.output.extend(os.read(self.terminal, 65536))
                except OSError:
                    return False
        return True

    def usage(self):
        """CPU time in ns and voluntary context switches so far."""
        with open(f"/proc/{self.pid}/schedstat", encoding="ascii") as source:
            cpu = int(source.read().split()[0])
        with open(f"/proc/{self.pid}/status", encoding="ascii") as source:
            switches = int(re.search(r"^voluntary_ctxt_switches:\s*(\d+)", source.read(),
                                     re.M).group(1))
        return cpu, switches

    def asleep(self):
        with open(f"/proc/{self.pid}/syscall", encoding="ascii") as source:
            return source.read().split()[0] in POLL_CALLS

    def settle(self, switches_before, quiet_s=0.03):
        """Until it has woken since `switches_before` and sleeps in its poll again, with no
        CPU time for `quiet_s`."""
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            self.pump(0.005)
            cpu, switches = self.usage()
            if switches > switches_before and self.asleep():
                self.pump(quiet_s)
                if self.usage()[0] == cpu and self.asleep():
                    return
        raise RuntimeError("joydemo did not settle")

    def end(self):
        os.kill(self.pid, 15)
        os.waitpid(self.pid, 0)
        os.close(self.terminal)


def one_count(nodes, plug_ins, traced):
    work_dir = tempfile.mkdtemp(prefix="many-nodes-")
    devices = InputNamespace(work_dir, program_path("fake_input_fs"))
    try:
        devices.plug("event0", PAD)
        for number in range(1, nodes):
            devices.plug(f"event{number}", KEYBOARD)
        joydemo = Joydemo(devices)
        if not joydemo.pump(60, lambda: b"Joystick-Kalibration" in joydemo.output):
            raise RuntimeError("joydemo never showed its calibration")
        joydemo.pump(0.5)
        before = joydemo.usage()
        devices.unplug("event0")
        joydemo.settle(before[1])
        # The loss's first look may wait for the loop's next pass: until a second passes
        # without CPU time.
        while True:
            cpu = joydemo.usage()[0]
            joydemo.pump(1.0)
            if joydemo.usage()[0] == cpu:
                break
        first_look_ns = joydemo.usage()[0] - before[0]
        tracer = None
        if traced:
            calls_file = os.path.join(work_dir, "calls")
            tracer = subprocess.Popen(["strace", "-f", "-qq", "-o", calls_file, "-p",
                                       str(joydemo.pid)])
            joydemo.pump(1.0)
        costs = []
        for plug_in in range(plug_ins):
            start = joydemo.usage()
            devices.plug(f"event{5000 + plug_in}", MOUSE)
            joydemo.settle(start[1])
            costs.append(joydemo.usage()[0] - start[0])
        start = joydemo.usage()
        devices.plug("event9000", PAD)
        joydemo.settle(start[1])
        if tracer:
            joydemo.pump(0.3)
            tracer.terminate()
            tracer.wait()
            with open(calls_file, encoding="utf-8", errors="replace") as source:
                calls = source.read().splitlines()
            opened = [re.search(r'"(/dev/input/[^"]*)"', call).group(1) for call in calls
                      if "openat(" in call and '"/dev/input/' in call]
            listings = sum("getdents64(" in call for call in calls)
            print(f"{nodes:5} nodes, under strace: {len(calls)} system calls for {plug_ins} "
                  f"plug-ins and the pad's return, {listings} folder listings, "
                  f"{len(opened)} opens: {', '.join(sorted(set(opened))[:3])}, ...")
        else:
            costs.sort()
            print(f"{nodes:5} nodes: the loss's first look {first_look_ns / 1e3:,.0f} us; "
                  f"a plug-in {costs[0] / 1e3:.0f} / {costs[len(costs) // 2] / 1e3:.0f} / "
                  f"{costs[-1] / 1e3:.0f} us (least / median / most of {plug_ins})")
        joydemo.end()
    finally:
        devices.close()


def main():
    reason = unavailable_reason(program_path("fake_input_fs"))
    if reason:
        sys.exit(f"measure_many_nodes: {reason}")
    counts = [int(count) for count in (sys.argv[1] if len(sys.argv) > 1 else
                                       "10,100,1000").split(",")]
    for nodes in counts:
        one_count(nodes, PLUG_INS, traced=False)
        one_count(nodes, TRACED_PLUG_INS, traced=True)


if __name__ == "__main__":
    main()
