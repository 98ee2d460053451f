#!/usr/bin/python3
"""The checker's speed and memory on three large scripts: a 1.4 MB script of
10,000 labels and 50,000 jumps to misspelt labels (each wants a "did you
mean" hint), a 50 MB script of ordinary lines in plain ASCII, and a 50 MB
script of the same lines in UTF-8 with characters beyond ASCII (é and € in
texts and comments, which the check converts to Windows-1252). Prints the
wall time and the peak memory of `parvelc --check` on each
(docs/performance.md).

Usage: tests/bench/check_bench.py [PARVELC]  (default build/native/tools/parvelc)
"""
import os
import random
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

# The same lines with characters beyond ASCII, in UTF-8: two bytes (é) and
# three (€) that Windows-1252 stores in one.
BEYOND_ASCII = ORDINARY + [
    "MsgBox, 0, Café %(n)d, Le total est de %%count%% € pour le café.",
    "; un commentaire : é, è, à et € que le programme ne lit pas",
]


def ordinary(path, size, lines=ORDINARY):
    written = 0
    n = 0
    with open(path, "wb") as out:
        while written < size:
            block = "\n".join(line % {"n": n} for line in lines) + "\nFailed%d:\n" % n
            block = block.encode("utf-8")
            out.write(block)
            written += len(block)
            n += 1
        out.write(b"Exit\n")


def measure(parvelc, path):
    # The child's own peak (wait4), not the largest of all children so far.
    start = time.monotonic()
    proc = subprocess.Popen([parvelc, "--check", path], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    errors = proc.stderr.read()
    _, _, usage = os.wait4(proc.pid, 0)
    proc.returncode = 0
    elapsed = time.monotonic() - start
    peak = usage.ru_maxrss * 1024
    summary = errors.decode("utf-8", "replace").strip().splitlines()[-1]
    size = os.path.getsize(path)
    print("%-24s %6.1f MB  %6.2f s  peak %6.0f MiB (%.1fx)  %s" %
          (os.path.basename(path), size / 1e6, elapsed, peak / 2**20, peak / size, summary))


def main():
    parvelc = sys.argv[1] if len(sys.argv) > 1 else "build/native/tools/parvelc"
    with tempfile.TemporaryDirectory() as work:
        jumps = os.path.join(work, "misspelt_jumps.aut")
        misspelt_jumps(jumps)
        measure(parvelc, jumps)
        big = os.path.join(work, "ordinary_50mb.aut")
        ordinary(big, 50 * 1000 * 1000)
        measure(parvelc, big)
        os.remove(big)
        utf8 = os.path.join(work, "beyond_ascii_50mb.aut")
        ordinary(utf8, 50 * 1000 * 1000, BEYOND_ASCII)
        measure(parvelc, utf8)


if __name__ == "__main__":
    main()
