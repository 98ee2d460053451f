#!/usr/bin/env python3
"""End-to-end cases: real Windows programs of this build run under Wine on
a virtual X display and are inspected from outside with wintool.

Usage: run_e2e.py --build-dir BUILD [--only NAME] [--keep-display]

Starts Xvfb on a free display (or uses PARVEL_E2E_DISPLAY), makes a Wine
prefix in BUILD/wineprefix once and reuses it, runs every case with a time
limit, and ends with a line 'N passed, N failed'.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))


class CaseFailed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise CaseFailed(message)


def unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            out.append({"n": "\n", "r": "\r", "t": "\t", "\\": "\\"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


class Window:
    """One line of wintool's output."""

    def __init__(self, line):
        handle, self.class_name, visible, pid, self.control_id, text = line.split("\t", 5)
        self.handle = handle if handle.startswith("0") else "0x" + handle
        self.visible = visible == "1"
        self.pid = int(pid)
        self.control_id = int(self.control_id)
        self.text = unescape(text)

    def __repr__(self):
        return f"<{self.class_name} {self.text!r} visible={self.visible}>"


class Desktop:
    """The virtual display, the Wine prefix and the programs under test."""

    def __init__(self, build_dir):
        self.build_dir = os.path.abspath(build_dir)
        self.tests_dir = os.path.join(self.build_dir, "tests")
        self.prefix = os.environ.get("PARVEL_WINEPREFIX") or os.path.join(self.build_dir, "wineprefix")
        self.xvfb = None
        self.started = []
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all")

    def start(self):
        display = os.environ.get("PARVEL_E2E_DISPLAY")
        if not display:
            display = self._start_xvfb()
        self.env["DISPLAY"] = display
        if not os.path.exists(os.path.join(self.prefix, "system.reg")):
            print(f"making the Wine prefix {self.prefix} (once)", flush=True)
            subprocess.run(["wineboot", "-i"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=300)
        # One persistent server for the whole run. Wine's own background
        # processes outlive the program that started them and would hold any
        # pipe they inherit open, so nothing here reads a Wine program's
        # output through a pipe: wintool writes to a file.
        subprocess.run(["wineserver", "-p"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        self.wintool("list", timeout=120)

    def _start_xvfb(self):
        for number in range(90, 200):
            if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            self.xvfb = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1024x768x24",
                                          "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
            for _ in range(50):
                if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                    return f":{number}"
                if self.xvfb.poll() is not None:
                    break
                time.sleep(0.1)
        raise RuntimeError("no free display for Xvfb")

    def end_programs(self):
        """Ends the programs that a case started and left running."""
        for process in self.started:
            if process.poll() is None:
                process.kill()
                process.wait()
        self.started = []

    def stop(self):
        self.end_programs()
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)
        if self.xvfb is not None:
            self.xvfb.terminate()
            self.xvfb.wait()

    def program(self, name):
        for folder in (self.build_dir, self.tests_dir):
            path = os.path.join(folder, name)
            if os.path.exists(path):
                return path
        raise CaseFailed(f"{name} is not built in {self.build_dir}")

    def start_program(self, path_or_name, args=(), cwd=None, extra_env=None):
        path = path_or_name if os.path.isabs(path_or_name) else self.program(path_or_name)
        env = dict(self.env, **extra_env) if extra_env else self.env
        process = subprocess.Popen(["wine", path, *args], env=env, cwd=cwd,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.started.append(process)
        return process

    def wintool(self, *args, timeout=30):
        with tempfile.TemporaryFile() as out:
            result = subprocess.run(["wine", self.program("wintool.exe"), *args], env=self.env,
                                    stdout=out, stderr=subprocess.DEVNULL, timeout=timeout)
            out.seek(0)
            return result.returncode, out.read().decode("latin-1")

    def windows(self):
        rc, out = self.wintool("list")
        return [Window(line) for line in out.splitlines() if line.count("\t") >= 5]

    def children(self, window):
        rc, out = self.wintool("children", window.handle)
        return [Window(line) for line in out.splitlines() if line.count("\t") >= 5]

    def wait_window(self, title=None, class_name=None, timeout_ms=15000):
        args = ["wait"]
        if title is not None:
            args += ["--title", title]
        if class_name is not None:
            args += ["--class", class_name]
        rc, out = self.wintool(*args, "--timeout", str(timeout_ms), timeout=timeout_ms / 1000 + 30)
        check(rc == 0, f"no window {title!r} of class {class_name!r} appeared")
        return Window(out.splitlines()[0])

    def press(self, window, button):
        rc, _ = self.wintool("press", window.handle, button)
        check(rc == 0, f"no button {button!r} in {window}")


def wait_exit(process, timeout=20):
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        raise CaseFailed(f"program did not exit within {timeout} s")
    return process.returncode


def box_text(desktop, box):
    statics = [c for c in desktop.children(box) if c.class_name.lower() == "static" and c.text]
    return statics[-1].text if statics else ""


# The cases. Each takes the desktop and raises CaseFailed on a fault.

def case_unknown_command_shows_the_error_box(desktop):
    process = desktop.start_program("dispatch_line.exe", ["Foo, bar"])
    box = desktop.wait_window(title="Parvel Error", class_name="#32770")
    check(box.visible, "the error box is not visible")
    text = box_text(desktop, box)
    check(text == "Line 1:\nFoo, bar\n\nError: Unknown command.", f"box text was {text!r}")
    desktop.press(box, "OK")
    code = wait_exit(process)
    check(code == 0, f"exit code {code}, expected 0")


def case_missing_parameters_show_the_error_box(desktop):
    process = desktop.start_program("dispatch_line.exe", ["MsgBox, 0, Title"])
    box = desktop.wait_window(title="Parvel Error", class_name="#32770")
    text = box_text(desktop, box)
    check(text == "Line 1:\nMsgBox, 0, Title\n\nError: The number of parameters is incorrect.",
          f"box text was {text!r}")
    desktop.press(box, "OK")
    check(wait_exit(process) == 0, "exit code not 0")


def case_exit_code_reaches_the_process(desktop):
    process = desktop.start_program("dispatch_line.exe", ["Exit, 7"])
    code = wait_exit(process)
    check(code == 7, f"exit code {code}, expected 7")


def case_runtime_without_archive_reports_and_creates_no_window(desktop):
    # The runtime is copied so that a test never runs the build's own file.
    work = os.path.join(desktop.build_dir, "e2e-work")
    os.makedirs(work, exist_ok=True)
    program = os.path.join(work, "noarchive.exe")
    shutil.copyfile(desktop.program("parvel.exe"), program)
    process = desktop.start_program(program)
    box = desktop.wait_window(title="Parvel Error", class_name="#32770")
    check(box_text(desktop, box) == "Unable to open the script file.",
          f"box text was {box_text(desktop, box)!r}")
    mains = [w for w in desktop.windows() if w.class_name == "Parvel"]
    check(not mains, f"a main window exists: {mains}")
    desktop.press(box, "OK")
    check(wait_exit(process) == 0, "exit code not 0")


def windows_path(path):
    """The Windows name of a Linux path: drive Z: is the Linux root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run_and_dump(desktop, line, variable):
    """Runs one line with dispatch_line and returns the value that the
    variable holds afterwards, as the program wrote it to a file."""
    work = os.path.join(desktop.build_dir, "e2e-work")
    os.makedirs(work, exist_ok=True)
    dump = os.path.join(work, "dump.txt")
    if os.path.exists(dump):
        os.remove(dump)
    process = desktop.start_program("dispatch_line.exe", [line], extra_env={
        "PARVEL_DUMP": variable, "PARVEL_DUMP_FILE": windows_path(dump)})
    code = wait_exit(process)
    check(code == 0, f"exit code {code}, expected 0")
    check(os.path.exists(dump), "the program wrote no dump file")
    with open(dump, "rb") as f:
        return f.read().decode("latin-1")


def case_setenv_clipboard_puts_text_on_the_clipboard(desktop):
    rc, _ = desktop.wintool("clipboard-set", "old text")
    check(rc == 0, "wintool could not set the clipboard")
    process = desktop.start_program("dispatch_line.exe", ["SetEnv, Clipboard, hello"])
    code = wait_exit(process)
    check(code == 0, f"exit code {code}, expected 0")
    rc, out = desktop.wintool("clipboard-get")
    check(rc == 0, "the clipboard holds no text")
    text = unescape(out.rstrip("\r\n"))
    check(text == "hello", f"clipboard text was {text!r}")


def case_clipboard_variable_reads_text_set_outside(desktop):
    outside = "from outside, 100% \\ done"
    rc, _ = desktop.wintool("clipboard-set", outside)
    check(rc == 0, "wintool could not set the clipboard")
    # The commas, the percent sign and the backslash of the value must not
    # be taken as syntax after expansion.
    got = run_and_dump(desktop, "SetEnv, got, [%clipboard%]", "got")
    check(got == f"[{outside}]", f"got was {got!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--only")
    args = parser.parse_args()

    cases = [(name[5:], fn) for name, fn in sorted(globals().items()) if name.startswith("case_")]
    if args.only:
        cases = [c for c in cases if args.only in c[0]]
    desktop = Desktop(args.build_dir)
    passed = failed = 0
    try:
        desktop.start()
        for name, fn in cases:
            started = time.time()
            try:
                fn(desktop)
                passed += 1
                print(f"PASS {name} ({time.time() - started:.1f} s)", flush=True)
            except CaseFailed as fault:
                failed += 1
                print(f"FAIL {name}: {fault}", flush=True)
            except Exception:
                failed += 1
                print(f"FAIL {name}: {traceback.format_exc()}", flush=True)
            desktop.end_programs()
    finally:
        desktop.stop()
    print(f"e2e: {passed} passed, {failed} failed")
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
