#!/usr/bin/env python3
"""parvel-sim's exit codes: the program's own code, 2 after an error box,
124 when the virtual time limit stops the run (and it says so), 64 for a
wrong command line.

Usage: parvel_sim_exit_codes.py PARVEL_SIM WORK_DIR
"""
import os
import subprocess
import sys

# (script text or None for a script that does not exist, options, code,
#  text the output must hold)
CASES = [
    ("SetEnv, a, 1\n", [], 0, "exit code 0"),
    ("Exit, 7\n", [], 7, "exit code 7"),
    ("SetEnv, a, 1\nFrobnicate, now\n", [], 2, "Unknown command."),
    ("Sleep, 100000\n", ["--time-limit", "1000"], 124, "time limit"),
    (None, [], 2, "cannot find the script"),
    ("Exit\n", ["--no-such-option"], 64, "--no-such-option"),
    ("Exit\n", ["--reply", "perhaps"], 64, "unknown answer"),
]


def main():
    sim, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    faults = []
    for number, (script, options, code, text) in enumerate(CASES):
        path = os.path.join(work, f"case{number}.aut")
        if script is None:
            path = os.path.join(work, "missing.aut")
        else:
            with open(path, "w") as f:
                f.write(script)
        result = subprocess.run([sim, path, *options], capture_output=True, text=True,
                                timeout=60)
        output = result.stdout + result.stderr
        if result.returncode != code or text not in output:
            faults.append(f"{script!r} {options}: exit {result.returncode} (expected {code}), "
                          f"output {output!r} (expected to hold {text!r})")
    for fault in faults:
        print("FAIL", fault)
    print(f"{len(CASES) - len(faults)} passed, {len(faults)} failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
