"""The interactive spy's processor time while the mouse rests.

Run by tools/bench-spy.sh. For each spy (this tree's and main's, the
reference) and each desktop (Task Manager alone; Task Manager with 300
more windows), starts the spy, rests the mouse over Task Manager, lets
the spy settle for 2 s, then takes the processor time of the spy's
process and of the Wine server over BENCH_SECONDS (10). The figure is the
share of one core; the Wine server's share is measured the same way with
no spy open, and given beside it.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from run_e2e import Desktop, ensure_display  # noqa: E402

SECONDS = float(os.environ.get("BENCH_SECONDS", "10"))
REPEATS = int(os.environ.get("BENCH_REPEATS", "3"))


def cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def processes(prefix, name):
    """The processes of the Wine prefix whose command line holds `name`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                cmdline = f.read()
            with open(f"/proc/{entry}/environ", "rb") as f:
                environ = f.read().split(b"\0")
        except OSError:
            continue
        if name.encode() in cmdline and b"WINEPREFIX=" + prefix.encode() in environ:
            found.append(int(entry))
    return found


def wineserver(prefix):
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/comm", "rb") as f:
                if not f.read().startswith(b"wineserver"):
                    continue
            with open(f"/proc/{entry}/environ", "rb") as f:
                if b"WINEPREFIX=" + prefix.encode() in f.read().split(b"\0"):
                    return int(entry)
        except OSError:
            continue
    return None


def share(pids):
    before = sum(cpu_seconds(p) for p in pids)
    start = time.monotonic()
    time.sleep(SECONDS)
    used = sum(cpu_seconds(p) for p in pids) - before
    return 100.0 * used / (time.monotonic() - start)


def measure(desktop, spy_path):
    """(spy %, Wine server %) while the mouse rests over Task Manager."""
    desktop.start_program(spy_path)
    desktop.wait_window(title="Parvel Spy")
    desktop.run(desktop.compile("WinMove, Parvel Spy, , 500, 0, 520, 700\n"
                                "WinMove, Task Manager, , 0, 0, 480, 600\n"
                                "WinActivate, Task Manager\nMouseMove, 200, 300\n", "benchrest"))
    time.sleep(2)
    pids = processes(desktop.prefix, os.path.basename(spy_path))
    server = wineserver(desktop.prefix)
    # Both at once: the server's time is what the spy's requests cost it.
    before = (sum(cpu_seconds(p) for p in pids), cpu_seconds(server))
    start = time.monotonic()
    time.sleep(SECONDS)
    elapsed = time.monotonic() - start
    figures = (100.0 * (sum(cpu_seconds(p) for p in pids) - before[0]) / elapsed,
               100.0 * (cpu_seconds(server) - before[1]) / elapsed)
    for process in list(desktop.started):
        if spy_path in " ".join(process.args):
            process.kill()
            process.wait()
            desktop.started.remove(process)
    desktop.wintool("gone", "--title", "Parvel Spy", "--timeout", "10000", timeout=40)
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--crowd", required=True)
    args = parser.parse_args()
    ensure_display()
    desktop = Desktop(args.build_dir)
    desktop.start()
    try:
        return run(desktop, args)
    finally:
        desktop.end_programs()
        desktop.stop()


def run(desktop, args):
    taskmgr = subprocess.Popen(["wine", "taskmgr"], env=desktop.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    desktop.started.append(taskmgr)
    desktop.wait_window(title="Task Manager")
    spies = (("this tree", os.path.join(desktop.build_dir, "parvel-spy.exe")),
             ("main", os.path.abspath(args.reference)))
    print(f"{SECONDS:.0f} s a measurement, {REPEATS} repetitions; median (range), % of a core")
    for crowd in (False, True):
        if crowd:
            desktop.start_program(os.path.abspath(args.crowd), ["300"])
            desktop.wait_window(title="Bench window 299")
        label = "Task Manager and 300 windows" if crowd else "Task Manager"
        server = wineserver(desktop.prefix)
        idle = [share([server]) for _ in range(REPEATS)]
        print(f"{label}: no spy: Wine server {statistics.median(idle):.2f}%", flush=True)
        for name, path in spies:
            runs = [measure(desktop, path) for _ in range(REPEATS)]
            spy = [r[0] for r in runs]
            srv = [r[1] for r in runs]
            print(f"{label}: spy of {name}: {statistics.median(spy):.2f}% "
                  f"({min(spy):.2f} to {max(spy):.2f}); Wine server {statistics.median(srv):.2f}% "
                  f"({min(srv):.2f} to {max(srv):.2f})", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
