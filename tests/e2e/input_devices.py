"""Input event nodes for tests on a machine without input devices: the project's FUSE
filesystem (fake_input_fs) mounted over /dev/input in a private mount namespace, with a
/dev of its own, so that a program run there (through nsenter, or in a tmux server
started there) finds the nodes where the kernel would put them.

The test stays outside and reaches the namespace's /dev/input through
/proc/<pid>/root: making a node there is a plug-in, unlinking it an unplug (both seen by
inotify inside), and records written to a node reach its readers. It all goes when the
filesystem's process ends: nothing is mounted outside the namespace."""

import json
import os
import select
import shutil
import signal
import stat
import subprocess
import sys
import time

READY_TIMEOUT_S = 20.0

# The nodes of a /dev that tmux, a shell and the programs need, with the kernel's
# numbers, and /dev/fuse for the filesystem itself.
DEVICE_NODES = [("null", 1, 3, 0o666), ("zero", 1, 5, 0o666), ("full", 1, 7, 0o666),
                ("random", 1, 8, 0o666), ("urandom", 1, 9, 0o666), ("tty", 5, 0, 0o666),
                ("fuse", 10, 229, 0o600)]

# Run by sh inside the new mount namespace ($0: the filesystem, $1: the descriptions).
# A bound /dev/ptmx gives no terminals there; a devpts instance of its own does.
NAMESPACE_SCRIPT = "\n".join(
    ["set -e", "mount -t tmpfs -o mode=0755 e2e-dev /dev"]
    + [f"mknod -m {mode:o} /dev/{name} c {major} {minor}"
       for name, major, minor, mode in DEVICE_NODES]
    + ["mkdir /dev/pts /dev/input /dev/shm",
       "mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts /dev/pts",
       "ln -s pts/ptmx /dev/ptmx",
       "ln -s /proc/self/fd /dev/fd",
       "ln -s fd/0 /dev/stdin", "ln -s fd/1 /dev/stdout", "ln -s fd/2 /dev/stderr",
       'exec "$0" "$1" /dev/input'])


def end_within(process, timeout_s):
    """Waits for a process asked to end, and kills it when it has not within the time."""
    try:
        process.wait(timeout=timeout_s)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def unavailable_reason(filesystem):
    """Why input devices cannot be served here by the program `filesystem` (the built
    fake_input_fs), or None when they can."""
    if os.geteuid() != 0:
        return "serving input devices needs root (a mount namespace and a FUSE mount)"
    if not os.path.exists("/dev/fuse"):
        return "no /dev/fuse: the kernel has no FUSE"
    for tool in ("unshare", "nsenter"):
        if shutil.which(tool) is None:
            return f"{tool} (util-linux) is not installed"
    if not os.path.exists(filesystem):
        return "fake_input_fs was not built: libfuse3 is missing (tools/setup installs it)"
    return None


class EventDevice:
    """A device as the filesystem's description text gives it (see
    tests/evdev_fs/device.h): `axes` maps a code to (min, max, fuzz, flat, resolution,
    value), `flood` is a list of (type, code, value) that every read gets without end.
    The liars: `lie_readable` polls readable with nothing queued, `dribble` is the bytes
    (1..23) every read gives, never a whole record; `read_errors` is (errno name, count):
    that many reads of the node, by any reader, fail with it before reads work again."""

    def __init__(self, name, bus=0x03, vendor=0, product=0, version=0, phys=None,
                 uniq=None, props=(), keys=(), axes=None, relative=(), misc=(),
                 ioctl_error=None, open_error=None, flood=(), lie_readable=False,
                 dribble=None, read_errors=None):
        self.name = name
        self.id = (bus, vendor, product, version)
        self.phys, self.uniq = phys, uniq
        self.props, self.keys, self.relative, self.misc = props, keys, relative, misc
        self.axes = axes or {}
        self.ioctl_error, self.open_error = ioctl_error, open_error
        self.flood = flood
        self.lie_readable, self.dribble, self.read_errors = lie_readable, dribble, read_errors

    def description(self):
        lines = [f"name {self.name}", "id " + " ".join(f"{part:#x}" for part in self.id)]
        lines += [f"{field} {value}" for field, value in
                  (("phys", self.phys), ("uniq", self.uniq), ("ioctl_error", self.ioctl_error),
                   ("open_error", self.open_error)) if value is not None]
        lines += [f"{field} " + " ".join(str(code) for code in codes) for field, codes in
                  (("prop", self.props), ("key", self.keys), ("rel", self.relative),
                   ("msc", self.misc)) if codes]
        lines += [f"abs {code} " + " ".join(str(value) for value in info)
                  for code, info in sorted(self.axes.items())]
        lines += [f"flood {kind} {code} {value}" for kind, code, value in self.flood]
        if self.lie_readable:
            lines.append("lie_readable")
        if self.dribble is not None:
            lines.append(f"dribble {self.dribble}")
        if self.read_errors is not None:
            lines.append("read_errors {} {}".format(*self.read_errors))
        return "\n".join(lines) + "\n"


class InputNamespace:
    """A private mount namespace with the filesystem over its /dev/input; close() ends it
    (the tests register close() as a clean-up at once)."""

    def __init__(self, work_dir, filesystem):
        self.descriptions = os.path.join(work_dir, "input-devices")
        os.mkdir(self.descriptions)
        self.log_path = os.path.join(work_dir, "fake_input_fs.log")
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(
                ["unshare", "--mount", "--propagation", "private", "sh", "-c", NAMESPACE_SCRIPT,
                 filesystem, self.descriptions],
                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=log)
        try:
            self._wait_ready()
        except BaseException:
            self.close()
            raise
        # unshare and sh exec their successors: the pid is the filesystem's, inside.
        self.pid = self.process.pid

    def _wait_ready(self):
        deadline = time.monotonic() + READY_TIMEOUT_S
        line = b""
        while not line.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            readable, _, _ = select.select([self.process.stdout], [], [], max(remaining, 0))
            chunk = os.read(self.process.stdout.fileno(), 64) if readable else b""
            if not chunk:
                raise RuntimeError(f"fake_input_fs did not come up:\n{self.log()}")
            line += chunk
        if line != b"ready\n":
            raise RuntimeError(f"fake_input_fs said {line!r}:\n{self.log()}")

    def log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as source:
            return source.read()

    def close(self):
        """Ends the filesystem (SIGTERM unmounts it); a failure of its own, such as a
        sanitizer's report, fails the test here."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            end_within(self.process, 10)
        self.process.stdout.close()
        if self.process.returncode not in (0, -signal.SIGKILL):
            raise AssertionError(
                f"fake_input_fs ended with status {self.process.returncode}:\n{self.log()}")

    def command(self, *argv):
        """`argv` as a command that runs inside the namespace."""
        return ["nsenter", f"--target={self.pid}", "--mount", "--", *argv]

    def path(self, name):
        """Where the test reaches /dev/input/`name` of the namespace from outside."""
        return f"/proc/{self.pid}/root/dev/input/{name}"

    def plug(self, name, device):
        """Plugs `device` in as /dev/input/`name` (an inotify IN_CREATE inside)."""
        with open(os.path.join(self.descriptions, f"{name}.device"), "w",
                  encoding="utf-8") as out:
            out.write(device.description())
        os.mknod(self.path(name), stat.S_IFREG | 0o660)

    def unplug(self, name):
        os.unlink(self.path(name))

    def feed(self, name, records):
        """Writes input_event records to the node: every reader of it gets them."""
        descriptor = os.open(self.path(name), os.O_WRONLY)
        try:
            os.write(descriptor, records)
        finally:
            os.close(descriptor)


class Probe:
    """evdev_probe.py running inside `namespace`: send() an operation, answer() takes its
    reply, so that the test can act (feed, unplug) while the probe waits in a call."""

    def __init__(self, namespace):
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "evdev_probe.py")
        self.process = subprocess.Popen(namespace.command(sys.executable, script),
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, bufsize=1)

    def send(self, operation, *arguments):
        self.process.stdin.write(json.dumps([operation, *arguments]) + "\n")
        self.process.stdin.flush()

    def answer(self, timeout_s=READY_TIMEOUT_S):
        readable, _, _ = select.select([self.process.stdout], [], [], timeout_s)
        line = self.process.stdout.readline() if readable else ""
        if not line:
            raise AssertionError(f"the probe gave no answer within {timeout_s} s")
        return json.loads(line)

    def call(self, operation, *arguments):
        self.send(operation, *arguments)
        return self.answer()

    def close(self):
        self.process.stdin.close()
        end_within(self.process, 10)
        self.process.stdout.close()
