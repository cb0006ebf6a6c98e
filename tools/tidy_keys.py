#!/usr/bin/env python3
"""The keys by which tools/lint remembers the units clang-tidy passed.

    tidy_keys.py <root> <salt>  < "<dir>|<unit>" lines  > "<dir>|<unit>|<key>" lines

A key hashes the salt (clang-tidy's version, .clang-tidy and its arguments), the unit's
compile command in <dir>/compile_commands.json, and the unit with every header of the
suite it includes, directly or through another: a change to any of them is a new key, so
a repeat run never skips a unit whose result could differ. Standard library only.
"""
import hashlib, json, os, re, sys

root, salt = sys.argv[1], sys.argv[2].encode()
include = re.compile(rb"^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"", re.M)
commands, contents, includes = {}, {}, {}

def content(path):
    if path not in contents:
        try:
            with open(path, "rb") as source:
                contents[path] = source.read()
        except OSError:
            contents[path] = b""
    return contents[path]

def suite_headers(path):
    # The quoted includes, found from the top of the tree or beside the file.
    if path not in includes:
        found = []
        for name in include.findall(content(path)):
            name = name.decode(errors="replace")
            for candidate in (os.path.join(root, name),
                              os.path.join(os.path.dirname(path), name)):
                if os.path.isfile(candidate):
                    found.append(os.path.normpath(candidate))
                    break
        includes[path] = found
    return includes[path]

for line in sys.stdin.read().splitlines():
    directory, unit = line.split("|", 1)
    if directory not in commands:
        with open(os.path.join(directory, "compile_commands.json"), encoding="utf-8") as db:
            commands[directory] = {entry["file"]: entry.get("command") or
                                   " ".join(entry.get("arguments", [])) for entry in json.load(db)}
    key = hashlib.sha256(salt)
    key.update(commands[directory].get(unit, "").encode())
    seen, pending = set(), [unit]
    while pending:
        path = pending.pop()
        if path in seen:
            continue
        seen.add(path)
        pending.extend(suite_headers(path))
    for path in sorted(seen):
        key.update(path.encode() + b"\0" + hashlib.sha256(content(path)).digest())
    print(f"{line}|{key.hexdigest()}")
