"""The real program's figures under Wine, each beside its reference.

Run by tools/bench-wine.sh, which builds what is needed and sets up the
display and the Wine prefix. Every figure is measured side by side with its
reference in the same run, repeated, and reported as median and spread.

  throughput  the benchmark loop of docs/performance.md compiled with
              parvelc and run under Wine: ns a line, from two loop lengths
              (so start-up cancels out), beside the same loop in Python over
              a plain dict
  start-up    a program that only exits, and one whose first line writes a
              file: time to the first line and to the exit, beside a minimal
              C program of our own doing the same
  load        the same with 1 MB of script behind the first line
  WinWait     a helper renames a window at a random moment; the latency from
              the rename to the line after the WinWait, p50 and p95, beside
              what the step engine's timing gives (20 ms ticks, then the
              wait's WinDelay of 100 ms before the next line)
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

LOOP_BODY = ("SetEnv, x, abc\n"
             "IfEqual, x, ABC, SetEnv, y, 1\n"
             "IfNotEqual, x, abc, SetEnv, y, 2\n"
             "EndRepeat\n")
LINES_PER_ITERATION = 4


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def compile_script(name, text):
    script = os.path.join(WORK, name + ".aut")
    program = os.path.join(WORK, name + ".exe")
    with open(script, "w", newline="") as f:
        f.write(text)
    subprocess.run([PARVELC, script, "-o", program, "--runtime", RUNTIME], check=True,
                   stdout=subprocess.DEVNULL)
    return program


def wine(program, *args, **kwargs):
    return subprocess.Popen(["wine", program] + list(args), stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, **kwargs)


def run_to_exit(program, *args):
    start = time.perf_counter()
    wine(program, *args).wait()
    return time.perf_counter() - start


def first_line_and_exit(program, *args):
    """Seconds until the file named by the first argument exists, and until the exit."""
    marker = os.path.join(WORK, "first-line.txt")
    if os.path.exists(marker):
        os.remove(marker)
    start = time.perf_counter()
    process = wine(program, *(list(args) + [windows_path(marker)]))
    first = None
    while True:
        if first is None and os.path.exists(marker):
            first = time.perf_counter() - start
        if process.poll() is not None:
            break
        time.sleep(0.0005)
    end = time.perf_counter() - start
    if first is None:
        first = end if os.path.exists(marker) else float("nan")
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


def sim_ns():
    if not os.path.exists(INTERP_BENCH):
        return None
    out = subprocess.run([INTERP_BENCH, "--benchmark_filter=InterpreterLoop"], check=True,
                         capture_output=True, text=True).stdout
    for word in out.split():
        if word.startswith("ns_per_line="):
            return float(word.split("=")[1])
    return None


def spread(values):
    values = sorted(values)
    return "median %.4g (%.4g to %.4g, %d runs)" % (statistics.median(values), values[0],
                                                     values[-1], len(values))


def percentile(values, p):
    values = sorted(values)
    k = (len(values) - 1) * p / 100.0
    low = int(k)
    high = min(low + 1, len(values) - 1)
    return values[low] + (values[high] - values[low]) * (k - low)


def report(name, value, reference, unit, reference_name):
    print("%-34s %10.1f %-3s  %-26s %10.1f %-3s  ratio %.2f" %
          (name, value, unit, reference_name, reference, unit, value / reference))
    sys.stdout.flush()


def main():
    repeats = int(os.environ.get("BENCH_REPEATS", "5"))
    trials = int(os.environ.get("BENCH_TRIALS", "20"))
    os.makedirs(WORK, exist_ok=True)
    short, long = 100000, 600000
    loop_short = compile_script("loop-short", "SetBatchLines, 32767\nRepeat, %d\n" % short +
                                LOOP_BODY)
    loop_long = compile_script("loop-long", "SetBatchLines, 32767\nRepeat, %d\n" % long +
                               LOOP_BODY)
    only_exit = compile_script("only-exit", "Exit\n")
    first_line = compile_script("first-line", "FileAppend, x, %1%\nExit\n")
    corpus = subprocess.run([MAKE_CORPUS, "29500"], check=True, capture_output=True,
                            text=True).stdout
    big = compile_script("load-1mb", "FileAppend, x, %1%\nExit\n" + corpus)
    waiter = compile_script("winwait", "WinWait, Parvel bench renamed, , 30\n"
                            "FileAppend, x, %1%\n")
    print("inputs: loop of %d and %d iterations (%d lines each); 1 MB script: %d bytes" %
          (short, long, LINES_PER_ITERATION, len(corpus) + 24))
    run_to_exit(only_exit)  # the first start of a prefix pays for more

    # Throughput, interleaved with its reference.
    wine_ns, dict_ns = [], []
    for _ in range(repeats):
        t_short = run_to_exit(loop_short)
        t_long = run_to_exit(loop_long)
        wine_ns.append((t_long - t_short) * 1e9 / (LINES_PER_ITERATION * (long - short)))
        dict_ns.append(python_dict_ns(long - short))
    print("throughput under Wine, ns a line:   " + spread(wine_ns))
    print("Python over a plain dict, ns a line: " + spread(dict_ns))
    simulated = sim_ns()
    if simulated is not None:
        print("the same loop on the sim, ns a line: %.1f" % simulated)
    report("loop under Wine (ns/line)", statistics.median(wine_ns), statistics.median(dict_ns),
           "ns", "Python dict loop")

    # Start-up, exit and load, each beside the C program.
    p_exit, c_exit, p_first, c_first, p_big, p_first_exit = [], [], [], [], [], []
    for _ in range(repeats):
        p_exit.append(run_to_exit(only_exit) * 1000)
        c_exit.append(run_to_exit(HELPER, "exit") * 1000)
        first, end = first_line_and_exit(first_line)
        p_first.append(first * 1000)
        p_first_exit.append(end * 1000)
        first, _ = first_line_and_exit(HELPER, "touch")
        c_first.append(first * 1000)
        first, _ = first_line_and_exit(big)
        p_big.append(first * 1000)
    print("program that only exits, ms:         " + spread(p_exit))
    print("C program that only exits, ms:       " + spread(c_exit))
    print("first line (a file written), ms:     " + spread(p_first))
    print("  and its exit, ms:                  " + spread(p_first_exit))
    print("C program writing the file, ms:      " + spread(c_first))
    print("first line behind 1 MB of script, ms: " + spread(p_big))
    report("exit (ms)", statistics.median(p_exit), statistics.median(c_exit), "ms", "C program")
    report("time to first line (ms)", statistics.median(p_first), statistics.median(c_first),
           "ms", "C program")
    report("first line, 1 MB script (ms)", statistics.median(p_big), statistics.median(c_first),
           "ms", "C program")
    print("load cost of 1 MB of script: %.1f ms (median difference)" %
          (statistics.median(p_big) - statistics.median(p_first)))

    # The same program in a prefix that leaves X11 windows managed (Wine's
    # default): hiding a window then waits for a window manager.
    managed = os.environ.get("BENCH_MANAGED_PREFIX")
    if managed:
        environment = dict(os.environ, WINEPREFIX=managed)
        times = []
        for _ in range(2):
            start = time.perf_counter()
            subprocess.run(["wine", only_exit], env=environment, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            times.append((time.perf_counter() - start) * 1000)
        print("program that only exits, windows managed (no window manager), ms: " +
              spread(times))

    # WinWait latency.
    marker = os.path.join(WORK, "first-line.txt")
    latencies = []
    for _ in range(trials):
        if os.path.exists(marker):
            os.remove(marker)
        program = wine(waiter, windows_path(marker))
        time.sleep(0.3)
        delay = random.randint(700, 1500)
        helper = wine(HELPER, "rename", windows_path(marker), str(delay))
        out, _ = helper.communicate()
        program.wait()
        value = float(out.decode().strip() or "-1")
        if value >= 0:
            latencies.append(value)
    expected = 10 + 20 + 100  # half a tick on average, a tick, then WinDelay
    print("WinWait latency, ms: p50 %.1f, p95 %.1f (%.1f to %.1f, %d trials)" %
          (percentile(latencies, 50), percentile(latencies, 95), min(latencies),
           max(latencies), len(latencies)))
    report("WinWait latency p50 (ms)", percentile(latencies, 50), expected, "ms",
           "the timing rule's mean")
    report("WinWait latency p95 (ms)", percentile(latencies, 95), 20 + 20 + 100, "ms",
           "the timing rule's maximum")


if __name__ == "__main__":
    main()
