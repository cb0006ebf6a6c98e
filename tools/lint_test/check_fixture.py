#!/usr/bin/env python3
"""A test of the lint's include check (tools/lint_includes.py) on a tree of its own.

    check_fixture.py <fixture dir>   the tree checked against the suite's table must print
                                     exactly the lines of <fixture dir>/expected, and
                                     fail when there are any
    check_fixture.py --bad-tables    tables the check must refuse to work with

A fixture is checked twice: against tools/include_layers as it is, and against the same
rows in the opposite order, since the row a file belongs to must not depend on where the
table lists it. Standard library only.
"""
import os
import subprocess
import sys
import tempfile

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CHECK = os.path.join(TOOLS, "lint_includes.py")
TABLE = os.path.join(TOOLS, "include_layers")

# Each of these would leave the check with a table other than the one written down.
BAD_TABLES = {
    "a folder with two rows": "common -\njoypad common\ncommon joypad\n",
    "a continued row before the first": "    common\njoypad common\n",
    "an allowed folder without a row": "common -\njoypad common/termnial common\n",
}


def run(root, table):
    return subprocess.run([sys.executable, CHECK, "--root", root, "--table", table],
                          capture_output=True, text=True, check=False)


def reversed_rows(table):
    """The table's rows in the opposite order, each with its continued lines."""
    rows = []
    with open(table, encoding="utf-8") as lines:
        for line in lines:
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if line[0].isspace():
                rows[-1] += line
            else:
                rows.append(line)
    return "".join(reversed(rows))


def check_fixture(fixture):
    with open(os.path.join(fixture, "expected"), encoding="utf-8") as expected_file:
        expected = expected_file.read()
    failures = []
    with tempfile.TemporaryDirectory() as work:
        opposite = os.path.join(work, "include_layers")
        with open(opposite, "w", encoding="utf-8") as table:
            table.write(reversed_rows(TABLE))
        for name, table in (("the table", TABLE), ("the table's rows reversed", opposite)):
            result = run(fixture, table)
            status = 1 if expected else 0
            if result.stdout != expected or result.returncode != status or result.stderr:
                failures.append(f"with {name}: status {result.returncode} (expected {status})\n"
                                f"printed:\n{result.stdout}{result.stderr}"
                                f"expected:\n{expected}")
    return failures


def check_bad_tables():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for name, text in BAD_TABLES.items():
            table = os.path.join(work, "include_layers")
            with open(table, "w", encoding="utf-8") as table_file:
                table_file.write(text)
            result = run(work, table)
            if result.returncode != 2 or result.stdout or not result.stderr:
                failures.append(f"{name}: status {result.returncode} (expected 2), printed:\n"
                                f"{result.stdout}{result.stderr}")
    return failures


def main():
    if sys.argv[1:] == ["--bad-tables"]:
        failures = check_bad_tables()
    elif len(sys.argv) == 2:
        failures = check_fixture(sys.argv[1])
    else:
        sys.exit(__doc__)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
