"""The control benchmark under Wine (run by tools/bench-controls.sh): in a
window of 1,000 controls, the last of them in the finder's order named and
its text read by a compiled script, beside a C probe that reads every
control's text (EnumChildWindows + WM_GETTEXT), measured side by side in
one run. The script's figure is a line's time from two loop lengths, so
that start-up cancels out; the probe's is the median pass.
"""

import statistics
import subprocess
import sys
import time

BUILD = "build/bench-controls"
RUNS = 5


def wine(*args, timeout=300):
    return subprocess.run(["wine", *args], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          timeout=timeout, check=False)


def compile_loop(name, line, count):
    script = f"{BUILD}/{name}_{count}.aut"
    with open(script, "w") as f:
        f.write(f"SetBatchLines, 32767\nRepeat, {count}\n{line}\nEndRepeat\n"
                "IfNotEqual, t, Label 1000, Exit, 3\nExit\n")
    program = script[:-4] + ".exe"
    subprocess.run(["build/native/tools/parvelc", script, "-o", program, "--runtime",
                    "build/win32/parvel.exe"], check=True, stdout=subprocess.DEVNULL)
    return program


def timed(program):
    started = time.perf_counter()
    result = wine(program)
    if result.returncode != 0:
        sys.exit(f"{program} ended with {result.returncode}")
    return time.perf_counter() - started


def main():
    window = subprocess.Popen(["wine", f"{BUILD}/control_bench.exe", "window", "1000"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(5)
        forms = [("instance", "ControlGetText, t, Control Bench, , Static1000"),
                 ("text", "ControlGetText, t, Control Bench, , Static:Label 1000")]
        short, long = 4, 24
        programs = {name: (compile_loop(name, line, short), compile_loop(name, line, long))
                    for name, line in forms}
        figures = {name: [] for name, _ in forms}
        probe = []
        for _ in range(RUNS):
            out = wine(f"{BUILD}/control_bench.exe", "probe", "20").stdout.decode().split("\n")
            passes = [int(row.split()[0]) for row in out if row.strip()]
            counts = {int(row.split()[1]) for row in out if row.strip()}
            if counts != {1000}:
                sys.exit(f"the probe read {counts} controls")
            probe.append(statistics.median(passes) / 1000)
            for name, (few, many) in programs.items():
                figures[name].append((timed(many) - timed(few)) / (long - short) * 1000)
        reference = statistics.median(probe)
        print(f"probe: EnumChildWindows + WM_GETTEXT over 1,000 controls: {reference:.1f} ms "
              f"(runs {', '.join(f'{p:.1f}' for p in probe)})")
        for name, values in figures.items():
            median = statistics.median(values)
            print(f"ControlGetText by {name} form, the last control: {median:.1f} ms "
                  f"= {median / reference:.2f} x the probe "
                  f"(runs {', '.join(f'{v:.1f}' for v in values)})")
    finally:
        window.kill()


if __name__ == "__main__":
    main()
