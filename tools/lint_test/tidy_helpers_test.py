#!/usr/bin/env python3
"""Tests of the lint's clang-tidy helpers, tools/tidy_keys.py and tools/tidy_inputs.py,
on a tree and compile database of their own. A unit they drop is never checked, and a
key that misses a change lets a unit pass on an old result, so that is what they test.
Standard library only.
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def helper(name, arguments, lines):
    result = subprocess.run([sys.executable, os.path.join(TOOLS, name)] + arguments,
                            input="".join(line + "\n" for line in lines),
                            capture_output=True, text=True, check=True)
    return result.stdout.splitlines()


class TreeTest(unittest.TestCase):
    """Two units, one of which includes a header that includes another."""

    def setUp(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        self.root = work.name
        self.build = os.path.join(self.root, "build")
        os.makedirs(os.path.join(self.root, "lib"))
        os.makedirs(self.build)
        self.write("lib/inner.h", "int inner();\n")
        self.write("lib/outer.h", '#include "lib/inner.h"\n')
        self.write("a.cpp", '#include "lib/outer.h"\n')
        self.write("b.cpp", "int b();\n")
        self.units = [os.path.join(self.root, name) for name in ("a.cpp", "b.cpp")]
        database = [{"directory": self.build, "file": unit,
                     "command": f"c++ -Winvalid-pch -include {self.build}/cmake_pch.hxx"
                                f" -I{self.root} -o x.o -c {unit}"} for unit in self.units]
        with open(os.path.join(self.build, "compile_commands.json"), "w",
                  encoding="utf-8") as file:
            json.dump(database, file)

    def write(self, path, text):
        with open(os.path.join(self.root, path), "w", encoding="utf-8") as file:
            file.write(text)

    def keys(self):
        lines = helper("tidy_keys.py", [self.root, "salt"],
                       [f"{self.build}|{unit}" for unit in self.units])
        self.assertEqual([line.rsplit("|", 1)[0] for line in lines],
                         [f"{self.build}|{unit}" for unit in self.units])
        return [line.rsplit("|", 1)[1] for line in lines]

    def test_a_key_changes_with_a_header_included_through_another(self):
        before = self.keys()
        self.assertEqual(self.keys(), before)
        self.write("lib/inner.h", "long inner();\n")
        after = self.keys()
        self.assertNotEqual(after[0], before[0])
        self.assertEqual(after[1], before[1])

    def test_every_unit_gets_its_database_without_the_precompiled_header(self):
        work = os.path.join(self.root, "work")
        os.makedirs(work)
        lines = helper("tidy_inputs.py", [work, "", "2"],
                       [f"{self.build}|{unit}|key{index}"
                        for index, unit in enumerate(self.units)])
        fields = [line.split("|") for line in lines]
        self.assertEqual([(unit, key, header) for _, unit, key, header in fields],
                         [(unit, f"key{index}", "") for index, unit in enumerate(self.units)])
        with open(os.path.join(fields[0][0], "compile_commands.json"), encoding="utf-8") as db:
            arguments = [entry["arguments"] for entry in json.load(db)]
        for unit_arguments in arguments:
            self.assertFalse([a for a in unit_arguments if "pch" in a], unit_arguments)
            self.assertIn(f"-I{self.root}", unit_arguments)

    def test_an_emscripten_unit_gets_the_drivers_own_flags(self):
        driver = os.path.join(self.root, "em++")
        self.write("em++", "#!/bin/sh\n[ \"$1\" = --cflags ] && echo '-target wasm32 --sysroot=/s'\n")
        os.chmod(driver, 0o755)
        with open(os.path.join(self.build, "compile_commands.json"), "w",
                  encoding="utf-8") as file:
            json.dump([{"directory": self.build, "file": self.units[0],
                        "command": f"{driver} -I{self.root} -c {self.units[0]}"}], file)
        work = os.path.join(self.root, "work")
        os.makedirs(work)
        lines = helper("tidy_inputs.py", [work, "", "2"], [f"{self.build}|{self.units[0]}|key"])
        with open(os.path.join(lines[0].split("|")[0], "compile_commands.json"),
                  encoding="utf-8") as db:
            arguments = json.load(db)[0]["arguments"]
        self.assertEqual(arguments, [driver, "-target", "wasm32", "--sysroot=/s",
                                     f"-I{self.root}", "-c", self.units[0]])


if __name__ == "__main__":
    unittest.main()
