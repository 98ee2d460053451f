#!/usr/bin/python3
"""The checker's speed and memory on two large scripts: a 1.4 MB script of
10,000 labels and 50,000 jumps to misspelt labels (each wants a "did you
mean" hint), and a 50 MB script of ordinary lines. Prints the wall time and
the peak memory of `parvelc --check` on each (docs/performance.md).

Usage: tests/bench/check_bench.py [PARVELC]  (default build/native/tools/parvelc)
"""
import os
import random
import resource
import subprocess
import sys
import tempfile
import time


def misspelt_jumps(path):
    rng = random.Random(19)
    lines = ["Exit"]
    lines += ["Label%d:" % i for i in range(10000)]
    for _ in range(50000):
        n = rng.randrange(10000)
        if rng.random() < 0.6:
            lines.append("IfEqual, answer, %d, Goto, Lable%d" % (n, n))
        else:
            lines.append("Goto, Lable%d" % n)
    with open(path, "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


ORDINARY = [
    "WinWait, Untitled - Notepad, , 10",
    "IfEqual, ERRORLEVEL, 1, Goto, Failed%(n)d",
    "WinActivate, Untitled - Notepad",
    "Send, Report line %(n)d is done{ENTER}",
    "SetEnv, total, %%count%%",
    "EnvAdd, count, 1",
    "FileAppend, entry %(n)d, C:\\\\temp\\\\log%(n)d.txt",
    "IniWrite, %%count%%, C:\\\\data\\\\settings.ini, run, count",
    "MsgBox, 4, Question %(n)d, Carry on with the next file?",
    "IfMsgBox, NO, Goto, Failed%(n)d",
    "StringReplace, line, line, old text, new text",
    "Sleep, 100",
    "; a comment line that the checker passes over",
]


def ordinary(path, size):
    written = 0
    n = 0
    with open(path, "w", newline="\n") as out:
        while written < size:
            block = "\n".join(line % {"n": n} for line in ORDINARY) + "\nFailed%d:\n" % n
            out.write(block)
            written += len(block)
            n += 1
        out.write("Exit\n")


def measure(parvelc, path):
    start = time.monotonic()
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    proc = subprocess.run([parvelc, "--check", path], stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE)
    elapsed = time.monotonic() - start
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    summary = proc.stderr.decode("utf-8", "replace").strip().splitlines()[-1]
    size = os.path.getsize(path)
    print("%-22s %6.1f MB  %6.2f s  peak %6.0f MB (%.1fx)  %s" %
          (os.path.basename(path), size / 1e6, elapsed, max(peak, before) / 1024,
           max(peak, before) * 1024 / size, summary))


def main():
    parvelc = sys.argv[1] if len(sys.argv) > 1 else "build/native/tools/parvelc"
    with tempfile.TemporaryDirectory() as work:
        jumps = os.path.join(work, "misspelt_jumps.aut")
        misspelt_jumps(jumps)
        measure(parvelc, jumps)
        big = os.path.join(work, "ordinary_50mb.aut")
        ordinary(big, 50 * 1000 * 1000)
        measure(parvelc, big)


if __name__ == "__main__":
    main()
