#!/usr/bin/env python3
"""parvel-sim's exit codes (docs/exit-codes.md): the program's own code
from 0 to 123 (64 aside), 125 for any other code of the script (the full
code in the trace), 2 after an error box, 124 when the virtual time limit or
another bound of parvel-sim's own stops the run (and it says which), 64 for
a wrong command line. Each bound is reached by a script here.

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
    ("Exit, 123\n", [], 123, "exit code 123"),
    ("Exit, 124\n", [], 125, "exit code 124 after"),
    ("Exit, 64\n", [], 125, "exit code 64 after"),
    ("Exit, 256\n", [], 125, "exit code 256 after"),
    ("Exit, 300\n", [], 125, "parvel-sim exits with 125"),
    ("Exit, -1\n", [], 125, "exit code -1 after"),
    ("Exit, 256\n", ["--json"], 125, '"exit_code":256'),
    # parvel-sim's own bounds, each reached.
    ("SetKeyDelay, -1\nSend, {a 999999999}\n", ["--event-limit", "1000"], 124,
     "limit of 1000 key and mouse events"),
    ("SetBatchLines, 32767\nStart:\nGoto, Start\n", ["--real-time-limit", "1"], 124,
     "real-time limit of 1 s"),
    ("Start:\nFileAppend, 0123456789, out.txt\nGoto, Start\n", ["--write-limit", "1K"], 124,
     "writes reached the limit of 1024 bytes"),
    ("Start:\nMsgBox, 0, T, again\nGoto, Start\n", ["--trace-limit", "4K"], 124,
     "trace passed its limit of 4096 bytes"),
    ("SetBatchLines, 32767\nDeep:\nGosub, Deep\n", ["--memory-limit", "16M"], 124,
     "Not enough memory to go on with the script."),
    ("SetBatchLines, 32767\nDeep:\nGosub, Deep\n", ["--memory-limit", "16M", "--json"], 124,
     '"bound":"memory"'),
    ("Exit\n", ["--write-limit", "lots"], 64, "--write-limit takes a number of bytes"),
    ("Exit\n", ["--event-limit", "5K"], 64, "--event-limit takes a whole number"),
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
        result = subprocess.run([sim, path, "--quiet", *options], capture_output=True, text=True,
                                timeout=60)
        output = result.stdout + result.stderr
        if result.returncode != code or text not in output:
            faults.append(f"{script!r} {options}: exit {result.returncode} (expected {code}), "
                          f"output ...{output[-1500:]!r} (expected to hold {text!r})")
    for fault in faults:
        print("FAIL", fault)
    print(f"{len(CASES) - len(faults)} passed, {len(faults)} failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
