"""A reader of event nodes run inside the input devices' namespace (input_devices.py),
for the tests that look at the nodes themselves: it takes one JSON list a line on
standard input, [operation, arguments...], and answers each with one JSON object a line
({"errno": "EAGAIN"} when the call failed). Operations: open PATH NONBLOCK -> fd;
ioctl FD REQUEST SIZE -> result, data (hex); read FD SIZE -> data; poll FD TIMEOUT_MS ->
revents; watch DIRECTORY -> fd (inotify, IN_CREATE and IN_DELETE); changes FD
TIMEOUT_MS -> [[mask, name], ...] of what came within the time."""

import ctypes
import errno
import fcntl
import json
import os
import select
import struct
import sys

IN_CREATE, IN_DELETE = 0x100, 0x200
INOTIFY_EVENT = struct.Struct("@iIII")

libc = ctypes.CDLL(None, use_errno=True)


def checked(result):
    if result < 0:
        raise OSError(ctypes.get_errno(), "inotify")
    return result


def perform(operation, *arguments):
    if operation == "open":
        path, nonblock = arguments
        return {"fd": os.open(path, os.O_RDONLY | (os.O_NONBLOCK if nonblock else 0))}
    if operation == "ioctl":
        fd, request, size = arguments
        buffer = bytearray(size)
        result = fcntl.ioctl(fd, request, buffer, True)
        return {"result": result, "data": buffer.hex()}
    if operation == "read":
        fd, size = arguments
        return {"data": os.read(fd, size).hex()}
    if operation == "poll":
        fd, timeout_ms = arguments
        poller = select.poll()
        poller.register(fd, select.POLLIN)
        return {"revents": sum(revents for _, revents in poller.poll(timeout_ms))}
    if operation == "watch":
        (directory,) = arguments
        fd = checked(libc.inotify_init1(os.O_CLOEXEC))
        checked(libc.inotify_add_watch(fd, os.fsencode(directory), IN_CREATE | IN_DELETE))
        return {"fd": fd}
    if operation == "changes":
        fd, timeout_ms = arguments
        changes = []
        while select.select([fd], [], [], timeout_ms / 1000)[0]:
            data = os.read(fd, 4096)
            offset = 0
            while offset < len(data):
                _, mask, _, length = INOTIFY_EVENT.unpack_from(data, offset)
                start = offset + INOTIFY_EVENT.size
                changes.append([mask, data[start:start + length].rstrip(b"\0").decode()])
                offset = start + length
            timeout_ms = 0
        return {"changes": changes}
    raise ValueError(f"unknown operation {operation}")


def main():
    for line in sys.stdin:
        try:
            answer = perform(*json.loads(line))
        except OSError as error:
            answer = {"errno": errno.errorcode.get(error.errno, str(error.errno))}
        print(json.dumps(answer), flush=True)


if __name__ == "__main__":
    main()
