#!/usr/bin/env python3
"""What tools/lint gives clang-tidy for each unit it checks.

    tidy_inputs.py <work dir> <clang or ""> <jobs> [extra flag...]
        < "<dir>|<unit>|<key>" lines  > "<database dir>|<unit>|<key>|<header>" lines

It writes into <work dir>
- each build directory's compile database without the build's precompiled header (a
  GCC .gch, which a clang before 17 takes for its own and fails on, or a clang one of
  the build's own compiler version), which only repeats GoogleTest's headers that
  every test unit includes itself;
- for a unit that includes GoogleTest, those headers precompiled by the given clang, of
  clang-tidy's own version (none given: no header), one for each set of compile flags:
  parsing them is most of the time clang-tidy takes over a test unit. A header that
  fails to build is left out, and its units parse GoogleTest's headers from source.
The extra flags are the warnings clang-tidy's clang is given beyond the build's, so that
a header is built as its units are parsed. LINT_NICE set: the headers build at nice 10.
A unit that emscripten's em++ or emcc compiles (the preset web) gets the flags that
driver adds of its own (its target and sysroot, which `--cflags` prints), so that
clang-tidy parses it as that compiler does.
Standard library only.
"""
import concurrent.futures, hashlib, json, os, shlex, subprocess, sys

work, clang, jobs, extra = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
priority = ["nice", "-n", "10"] if os.environ.get("LINT_NICE") else []

def without_precompiled_header(arguments):
    kept, skip = [], 0
    for index, argument in enumerate(arguments):
        if skip:
            skip -= 1
            continue
        following = arguments[index + 1] if index + 1 < len(arguments) else ""
        if argument == "-Winvalid-pch":
            continue
        if argument == "-include" and following.endswith("cmake_pch.hxx"):
            skip = 1
            continue
        # CMake hands clang its header as four -Xclang arguments.
        if argument == "-Xclang" and following in ("-include-pch", "-include") and \
                index + 3 < len(arguments) and "cmake_pch.hxx" in arguments[index + 3]:
            skip = 3
            continue
        kept.append(argument)
    return kept

# What each emscripten driver adds to a compile, asked once.
driver_flags = {}

def with_driver_flags(arguments):
    if not arguments or os.path.basename(arguments[0]) not in ("em++", "emcc"):
        return arguments
    if arguments[0] not in driver_flags:
        printed = subprocess.run([arguments[0], "--cflags"], capture_output=True, text=True,
                                 check=True).stdout
        driver_flags[arguments[0]] = shlex.split(printed)
    return arguments[:1] + driver_flags[arguments[0]] + arguments[1:]

databases, arguments_of = {}, {}
for line in sys.stdin.read().splitlines():
    directory, unit, key = line.split("|")
    if directory not in databases:
        filtered = os.path.join(work, str(len(databases)))
        os.makedirs(filtered)
        with open(os.path.join(directory, "compile_commands.json"), encoding="utf-8") as db:
            entries = json.load(db)
        for entry in entries:
            arguments = entry.pop("arguments", None) or shlex.split(entry.pop("command", ""))
            entry["arguments"] = with_driver_flags(without_precompiled_header(arguments))
            arguments_of[(directory, entry["file"])] = entry
        with open(os.path.join(filtered, "compile_commands.json"), "w", encoding="utf-8") as db:
            json.dump(entries, db)
        databases[directory] = (filtered, [])
    databases[directory][1].append((unit, key))

# The flags of a unit, as a header is compiled with them: no output, input or
# dependency file, clang for the compiler.
def header_flags(entry):
    flags, skip = [], 0
    for argument in entry["arguments"][1:]:
        if skip:
            skip -= 1
        elif argument in ("-o", "-MF", "-MT", "-MQ"):
            skip = 1
        elif argument not in ("-c", "-MD", "-MMD") and \
                os.path.normpath(os.path.join(entry["directory"], argument)) != entry["file"]:
            flags.append(argument)
    return flags + extra

headers, header_of = {}, {}
if clang:
    stub = os.path.join(work, "gtest.h")
    with open(stub, "w", encoding="utf-8") as header:
        header.write("#include <gtest/gtest.h>\n")
    for directory, (_, units) in databases.items():
        for unit, _ in units:
            with open(unit, "rb") as source:
                if b"#include <gtest/gtest.h>" not in source.read():
                    continue
            entry = arguments_of.get((directory, unit))
            if entry is None:
                continue
            flags = header_flags(entry)
            name = hashlib.sha256("\0".join([clang, entry["directory"]] + flags).encode())
            path = os.path.join(work, name.hexdigest()[:16] + ".pch")
            headers[path] = (entry["directory"], flags)
            header_of[unit] = path

def build(path):
    directory, flags = headers[path]
    made = subprocess.run(priority + [clang] + flags + ["-x", "c++-header", stub, "-o", path],
                          cwd=directory, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return path, made.returncode == 0

with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
    made = dict(pool.map(build, headers))
for directory, (filtered, units) in databases.items():
    for unit, key in units:
        header = header_of.get(unit, "")
        print(f"{filtered}|{unit}|{key}|{header if made.get(header) else str()}")
