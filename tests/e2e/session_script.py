"""The shell script a test pane runs: a line to find the start by, the program (once or
more) with its exit status and the terminal mode recorded around each run, a line to
find the end by, then an idle shell that keeps the pane open."""

import os
import shlex

BEFORE = "e2e: before"
AFTER = "e2e: after"


def write_session_script(work_dir, name, program, env, runs=1, gated=False):
    """Returns the pane's command. Files in `work_dir`: <name>.pid (of the latest run),
    <name>.stty_before, <name>.stty_after<n>, and <name>.status<n> written after them.
    With `gated`, run n > 1 waits until the test creates <name>.go<n>. A variable of
    `env` whose value is None is removed."""
    lines = [f"cd {shlex.quote(work_dir)} || exit 1"]
    lines += [f"unset {key}" if value is None else f"export {key}={shlex.quote(value)}"
              for key, value in env.items()]
    lines += [f"printf '%s\\n' {shlex.quote(BEFORE)}", f"stty -a > {name}.stty_before"]
    quoted_program = " ".join(shlex.quote(part) for part in program)
    for run in range(1, runs + 1):
        if gated and run > 1:
            lines.append(f"while [ ! -e {name}.go{run} ]; do sleep 0.02; done")
        lines += [
            f"sh -c 'echo $$ > {name}.pid.tmp; mv {name}.pid.tmp {name}.pid; exec \"$@\"'"
            f" sh {quoted_program}",
            # The status file last, so that everything of the run is there once it is.
            "status=$?",
            f"stty -a > {name}.stty_after{run}",
            f"echo $status > {name}.status.tmp; mv {name}.status.tmp {name}.status{run}",
        ]
    lines += [f"printf '%s\\n' {shlex.quote(AFTER)}", "exec sleep 100000"]
    path = os.path.join(work_dir, f"{name}.sh")
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
    return f"sh {shlex.quote(path)}"
