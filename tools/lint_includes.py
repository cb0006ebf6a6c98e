#!/usr/bin/env python3
"""The include check of tools/lint: every include "..." of the suite's sources against
the table of layers (tools/include_layers, which says how a file finds its row).

    lint_includes.py [--root DIR] [--table FILE]

Prints one line for each include that the table does not allow and for each source or
included file in no folder of the table, and exits 1 when it printed any, 2 when the
table cannot be read. The root defaults to the tree this file is in, the table to the
one beside this file; both are arguments so that the lint's tests can check small trees
of their own. Standard library only.
"""
import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".h", ".c")
# Build trees, the install stage and git are not the suite's sources; the lint's
# fixture trees break the layers on purpose and are checked by their own tests.
PRUNED = ("build", "stage", ".git", "tools/lint_test")
INCLUDE = re.compile(rb'^\s*#\s*include\s*"([^"]*)')
TEST_ONLY = re.compile(r"_(test|fuzz|fuzzer|benchmark)\.cpp$|(^|/)bench/")


class TableError(Exception):
    pass


def read_table(path):
    """The rows as a list of folders in their order, and the set of allowed
    (row, row) edges."""
    rows, allowed = [], set()
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            # A line that begins with blanks goes on with the row before it.
            if line[0].isspace():
                if not rows:
                    raise TableError(f"{path}:{number}: a continued row before the first")
            else:
                if words[0] in rows:
                    raise TableError(f"{path}:{number}: {words[0]} has a row already")
                rows.append(words[0])
                words = words[1:]
            allowed.update((rows[-1], word) for word in words if word != "-")
    # A folder misspelt in a row would allow nothing and say nothing.
    for _, target in sorted(allowed):
        if target not in rows:
            raise TableError(f"{path}: {target} is allowed in a row but has none of its own")
    return rows, allowed


def place(path, rows):
    """The row that holds path and the folder it stands for (they differ under a "/*"
    row); (None, None) when no row holds it. The longest folder wins, whatever the
    order of the rows: common/terminal/ is not common, though common holds it too. A row
    of its own beats a "/*" row's folder of the same name (exercises/console)."""
    best, best_length = (None, None), -1
    for row in rows:
        if row.endswith("/*"):
            base = row[:-1]
            rest = path[len(base):]
            if not path.startswith(base) or "/" not in rest:
                continue
            found = base + rest[:rest.index("/")]
            # Equal lengths are the same folder: the row naming it outright wins.
            if len(found) > best_length:
                best, best_length = (row, found), len(found)
        elif path.startswith(row + "/") and len(row) >= best_length:
            best, best_length = (row, row), len(row)
    return best


def sources(root):
    """The suite's sources, as paths from the root, in order."""
    found = []
    for directory, folders, files in os.walk(root):
        relative = os.path.relpath(directory, root)
        relative = "" if relative == "." else relative + "/"
        folders[:] = [name for name in folders if relative + name not in PRUNED]
        for name in files:
            if name.endswith(SOURCE_SUFFIXES) and \
                    not os.path.islink(os.path.join(directory, name)):
                found.append(relative + name)
    return sorted(found)


def includes(root, path):
    """(line number, included name) for each include "..." of the file."""
    with open(os.path.join(root, path), "rb") as source:
        lines = source.read().split(b"\n")
    for number, line in enumerate(lines, 1):
        match = INCLUDE.match(line)
        if match:
            yield number, match.group(1).decode(errors="surrogateescape")


def findings(root, rows, allowed):
    files = sources(root)
    # Every source once, so that one without includes still has its folder checked.
    for path in files:
        if place(path, rows)[0] is None:
            yield f"{path}: its folder is in no row of the layer table"
    for path in files:
        from_row, from_layer = place(path, rows)
        if from_row is None:
            continue
        for number, target in includes(root, path):
            row, layer = place(target, rows)
            if row is None:
                yield (f'{path}:{number}: includes "{target}", which is in no folder of the'
                       " layer table")
                continue
            if layer == from_layer or (from_row, row) in allowed:
                continue
            if TEST_ONLY.search(path) and (row == "tests/support" or (
                    row == "joydemo/testing" and path.startswith("joydemo/"))):
                continue
            yield (f'{path}:{number}: includes "{target}": {from_layer} -> {layer}'
                   " is not an edge of the layer table")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--table", default=os.path.join(here, "include_layers"))
    arguments = parser.parse_args()
    try:
        rows, allowed = read_table(arguments.table)
    except (OSError, TableError) as error:
        print(f"lint_includes.py: {error}", file=sys.stderr)
        return 2
    found = False
    for line in findings(arguments.root, rows, allowed):
        print(line)
        found = True
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
