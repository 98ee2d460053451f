"""The real program's figures under Wine, each beside its reference.

Run by tools/bench-wine.sh, which builds what is needed and sets up the
display and the Wine prefix. Every figure is measured side by side with its
reference in the same run, repeated, and reported as median and spread.

  throughput  the benchmark loop of docs/performance.md compiled with
              parvelc and run under Wine, ns a line from two loop lengths
              (so start-up cancels out): the processor time of the program
              and of the Wine server, and the time on the clock, which the
              step engine bounds (at most 32,767 lines a tick, a tick every
              20 ms); beside the same loop in Python over a plain dict
  start-up    a program that only exits, and one whose first line writes a
              file: time to the first line and to the exit, beside a minimal
              C program of our own doing the same
  load        the first line behind 1 MB of script (the corpus generator's
              script-like text), beside the same without it
  WinWait     a helper renames a window at a random moment; the latency from
              the rename to the line after the WinWait, p50 and p95, beside
              the step engine's timing rule, with the default WinDelay of
              500 ms and with SetWinDelay 0
  managed     the program that only exits with Wine's X11 windows managed,
              Wine's default (without a window manager each hide waits 2 s)
"""

import os
import random
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WORK = os.path.join(ROOT, "build", "bench-wine")
PARVELC = os.path.join(ROOT, "build", "native", "tools", "parvelc")
RUNTIME = os.path.join(ROOT, "build", "win32", "parvel.exe")
HELPER = os.path.join(WORK, "bench_helper.exe")
MAKE_CORPUS = os.path.join(ROOT, "build", "native", "tests", "bench", "make_corpus")
INTERP_BENCH = os.path.join(ROOT, "build", "native", "tests", "bench", "interp_bench")
MARKER = os.path.join(WORK, "first-line.txt")

LOOP_BODY = ("SetEnv, x, abc\n"
             "IfEqual, x, ABC, SetEnv, y, 1\n"
             "IfNotEqual, x, abc, SetEnv, y, 2\n"
             "EndRepeat\n")
LINES_PER_ITERATION = 4
BATCH = 32767
TICK_MS = 20
# The step engine's bound on the clock: one batch a tick.
FLOOR_NS = TICK_MS * 1e6 / BATCH
DEFAULT_WIN_DELAY = 500


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def compile_script(name, text):
    script = os.path.join(WORK, name + ".aut")
    program = os.path.join(WORK, name + ".exe")
    with open(script, "w", newline="") as f:
        f.write(text)
    # The 1 MB script's lines behind its Exit never run; they are there to
    # be loaded, and the check would refuse the corpus' prose lines.
    subprocess.run([PARVELC, script, "-o", program, "--runtime", RUNTIME, "--no-check"],
                   check=True, stdout=subprocess.DEVNULL)
    return program


def wine(program, *args, output=subprocess.DEVNULL):
    return subprocess.Popen(["wine", program] + list(args), stdout=output,
                            stderr=subprocess.DEVNULL)


def wineserver_pid():
    """The Wine server of this prefix (kept running by bench-wine.sh)."""
    prefix = ("WINEPREFIX=" + os.environ.get("WINEPREFIX", "")).encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/comm" % entry, "rb") as f:
                # wineserver, wineserver32 or wineserver64, as the system installs it
                if not f.read().strip().startswith(b"wineserver"):
                    continue
            with open("/proc/%s/environ" % entry, "rb") as f:
                if prefix in f.read().split(b"\0"):
                    return int(entry)
        except OSError:
            continue
    return None


def cpu_seconds_of(pid):
    if pid is None:
        return 0.0
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def run_measured(program, *args):
    """Seconds on the clock, and processor seconds of the program and the server."""
    server = wineserver_pid()
    server_before = cpu_seconds_of(server)
    start = time.perf_counter()
    process = wine(program, *args)
    _, _, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    process.returncode = 0
    cpu = usage.ru_utime + usage.ru_stime + cpu_seconds_of(server) - server_before
    return wall, cpu


def first_line_and_exit(program, *args):
    """Seconds until the file named by the last argument exists, and until the exit."""
    if os.path.exists(MARKER):
        os.remove(MARKER)
    start = time.perf_counter()
    process = wine(program, *(list(args) + [windows_path(MARKER)]))
    first = None
    while True:
        if first is None and os.path.exists(MARKER):
            first = time.perf_counter() - start
        if process.poll() is not None:
            break
        time.sleep(0.0005)
    end = time.perf_counter() - start
    if first is None:
        first = end if os.path.exists(MARKER) else float("nan")
    return first, end


def python_dict_ns(iterations):
    code = ("import time\nv = {}\nt = time.perf_counter()\n"
            "for i in range(%d):\n"
            "    v['x'] = 'abc'\n"
            "    if v['x'].lower() == 'abc'.lower(): v['y'] = '1'\n"
            "    if v['x'].lower() != 'abc'.lower(): v['y'] = '2'\n"
            "print(time.perf_counter() - t)\n" % iterations)
    out = subprocess.run(["/usr/bin/python3", "-c", code], check=True, capture_output=True,
                         text=True).stdout
    return float(out) * 1e9 / (LINES_PER_ITERATION * iterations)


def sim_figures():
    """ns a line on the sim and of Python's plain-dict loop, from one run of interp_bench."""
    if not os.path.exists(INTERP_BENCH):
        return None
    out = subprocess.run([INTERP_BENCH, "--benchmark_filter=InterpreterLoop|PythonDictLoop"],
                         check=True, capture_output=True, text=True).stdout
    figures = {}
    for line in out.splitlines():
        words = line.split()
        if not words:
            continue
        for word in words:
            if word.startswith("ns_per_line="):
                figures[words[0].split("/")[0]] = float(word.split("=")[1].rstrip("k"))
    return figures


def spread(values, digits=1):
    values = sorted(values)
    form = "%%.%df" % digits
    return ("median " + form + " (" + form + " to " + form + ", %d runs)") % (
        statistics.median(values), values[0], values[-1], len(values))


def percentile(values, p):
    values = sorted(values)
    k = (len(values) - 1) * p / 100.0
    low = int(k)
    high = min(low + 1, len(values) - 1)
    return values[low] + (values[high] - values[low]) * (k - low)


def report(name, value, reference, unit, reference_name):
    print("  %-36s %9.1f %-2s   %-30s %9.1f %-2s   ratio %.2f" %
          (name, value, unit, reference_name, reference, unit, value / reference))
    sys.stdout.flush()


def winwait_latencies(program, trials):
    latencies = []
    for _ in range(trials):
        if os.path.exists(MARKER):
            os.remove(MARKER)
        waiter = wine(program, windows_path(MARKER))
        time.sleep(0.3)
        delay = random.randint(300, 1000)
        helper = wine(HELPER, "rename", windows_path(MARKER), str(delay), output=subprocess.PIPE)
        out, _ = helper.communicate()
        waiter.wait()
        value = float(out.decode().strip() or "-1")
        if value >= 0:
            latencies.append(value)
    return latencies


def set_managed(value):
    subprocess.run(["bash", os.path.join(ROOT, "tools", "wine-prefix.sh"), os.environ["WINEPREFIX"],
                    "--managed", value], check=True)
    subprocess.run(["wineserver", "-p"], stderr=subprocess.DEVNULL)


def main():
    repeats = int(os.environ.get("BENCH_REPEATS", "5"))
    trials = int(os.environ.get("BENCH_TRIALS", "20"))
    os.makedirs(WORK, exist_ok=True)
    short, long = 100000, 600000
    loop_short = compile_script("loop-short", "SetBatchLines, %d\nRepeat, %d\n" % (BATCH, short) +
                                LOOP_BODY)
    loop_long = compile_script("loop-long", "SetBatchLines, %d\nRepeat, %d\n" % (BATCH, long) +
                               LOOP_BODY)
    only_exit = compile_script("only-exit", "Exit\n")
    first_line = compile_script("first-line", "FileAppend, x, %1%\nExit\n")
    corpus = subprocess.run([MAKE_CORPUS, "29500"], check=True, capture_output=True,
                            text=True).stdout
    big = compile_script("load-1mb", "FileAppend, x, %1%\nExit\n" + corpus)
    waiter = compile_script("winwait", "WinWait, Parvel bench renamed, , 30\n"
                            "FileAppend, x, %1%\n")
    waiter_now = compile_script("winwait-0", "SetWinDelay, 0\nWinWait, Parvel bench renamed, , 30\n"
                                "FileAppend, x, %1%\n")
    print("inputs: the loop of %d and of %d iterations (%d lines each), SetBatchLines %d; "
          "1 MB script: %d bytes of script behind its first line (%d bytes compiled); "
          "%d repetitions, %d WinWait trials" %
          (short, long, LINES_PER_ITERATION, BATCH, len(corpus.encode()), os.path.getsize(big),
           repeats, trials))
    run_measured(only_exit)  # the first start of a prefix pays for more

    print("\nthroughput, ns a line")
    cpu_ns, wall_ns, dict_ns = [], [], []
    lines = LINES_PER_ITERATION * (long - short)
    for _ in range(repeats):
        wall_short, cpu_short = run_measured(loop_short)
        wall_long, cpu_long = run_measured(loop_long)
        cpu_ns.append((cpu_long - cpu_short) * 1e9 / lines)
        wall_ns.append((wall_long - wall_short) * 1e9 / lines)
        dict_ns.append(python_dict_ns(long - short))
    print("  under Wine, processor time:           " + spread(cpu_ns))
    print("  under Wine, on the clock:             " + spread(wall_ns))
    print("  the step engine's bound on the clock: %.1f (%d ms a tick of %d lines)" %
          (FLOOR_NS, TICK_MS, BATCH))
    print("  Python over a plain dict:             " + spread(dict_ns))
    sim = sim_figures()
    if sim:
        print("  on the sim (interp_bench, one run):   %.1f, its Python dict loop %.1f" %
              (sim.get("BM_InterpreterLoop", float("nan")),
               sim.get("BM_PythonDictLoop", float("nan"))))
    report("loop under Wine, processor", statistics.median(cpu_ns), statistics.median(dict_ns),
           "ns", "Python dict loop")
    report("loop under Wine, clock", statistics.median(wall_ns), statistics.median(dict_ns),
           "ns", "Python dict loop")
    report("loop under Wine, clock", statistics.median(wall_ns), FLOOR_NS, "ns",
           "the step engine's bound")

    print("\nstart-up, exit and load, ms")
    p_exit, c_exit, p_first, p_first_exit, c_first, c_first_exit, p_big, p_big_exit = (
        [], [], [], [], [], [], [], [])
    for _ in range(repeats):
        p_exit.append(run_measured(only_exit)[0] * 1000)
        c_exit.append(run_measured(HELPER, "exit")[0] * 1000)
        first, end = first_line_and_exit(first_line)
        p_first.append(first * 1000)
        p_first_exit.append(end * 1000)
        first, end = first_line_and_exit(HELPER, "touch")
        c_first.append(first * 1000)
        c_first_exit.append(end * 1000)
        first, end = first_line_and_exit(big)
        p_big.append(first * 1000)
        p_big_exit.append(end * 1000)
    print("  program that only exits:              " + spread(p_exit))
    print("  C program that only exits:            " + spread(c_exit))
    print("  first line (it writes a file):        " + spread(p_first))
    print("    and the exit after it:              " + spread(p_first_exit))
    print("  C program writing the file:           " + spread(c_first))
    print("    and its exit:                       " + spread(c_first_exit))
    print("  first line behind 1 MB of script:     " + spread(p_big))
    print("    and the exit after it:              " + spread(p_big_exit))
    report("exit", statistics.median(p_exit), statistics.median(c_exit), "ms", "C program")
    report("time to first line", statistics.median(p_first), statistics.median(c_first), "ms",
           "C program")
    report("first line, 1 MB script", statistics.median(p_big), statistics.median(p_first),
           "ms", "the same without it")
    print("  load cost of 1 MB of script: %.1f ms (difference of the medians)" %
          (statistics.median(p_big) - statistics.median(p_first)))

    print("\nWinWait latency from the rename to the next line, ms")
    for program, delay in ((waiter, DEFAULT_WIN_DELAY), (waiter_now, 0)):
        latencies = winwait_latencies(program, trials)
        if not latencies:
            print("  WinDelay %d: no trial saw the line run" % delay)
            continue
        # The rule: the wait is polled every tick, so the rename is seen 0 to
        # 20 ms later; the tick that sees it adds WinDelay, and the next line
        # runs one tick after that.
        low, high = TICK_MS + delay, 2 * TICK_MS + delay
        print("  WinDelay %d: p50 %.1f, p95 %.1f (%.1f to %.1f, %d trials); the rule: %d to %d" %
              (delay, percentile(latencies, 50), percentile(latencies, 95), min(latencies),
               max(latencies), len(latencies), low, high))
        report("p50, WinDelay %d" % delay, percentile(latencies, 50), (low + high) / 2.0, "ms",
               "the rule's mean")
        report("p95, WinDelay %d" % delay, percentile(latencies, 95), high, "ms",
               "the rule's longest")

    print("\nWine's X11 windows managed (its default), no window manager, ms")
    set_managed("Y")
    try:
        managed = [run_measured(only_exit)[0] * 1000 for _ in range(2)]
    finally:
        set_managed("N")
    print("  program that only exits:              " + spread(managed))
    report("exit, windows managed", statistics.median(managed), statistics.median(p_exit), "ms",
           "not managed")


if __name__ == "__main__":
    main()
