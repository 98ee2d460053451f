#!/usr/bin/env python3
"""End-to-end cases: real Windows programs of this build run under Wine on
a virtual X display and are inspected from outside with wintool.

Usage: run_e2e.py --build-dir BUILD [--runtime-budget BYTES] [--only NAME]

Runs on the display PARVEL_E2E_DISPLAY names, or else again under
tools/with-display.sh on a virtual one of its own; makes a Wine prefix in
BUILD/wineprefix once and reuses it, runs every case with a time limit, and
ends with a line 'N passed, N failed'. --runtime-budget is the build's size
budget of the runtime (tests/CMakeLists.txt passes it; 0 or none: no limit),
which a program made with the author's resources must keep too.

Scripts are compiled into programs with parvelc: the one named by PARVELC,
else the native one of the build tree beside BUILD
(BUILD/../native/tools/parvelc), else parvelc on PATH, else the Windows parvelc.exe of BUILD under Wine. Work
files, programs and the screenshot of the main window go to BUILD/e2e-work.
"""
import argparse
import concurrent.futures
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback
import zlib

from resource_ids import IDS

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def ensure_display():
    """Runs this driver again on a virtual display of its own (through
    tools/with-display.sh, which sets PARVEL_E2E_DISPLAY) unless
    PARVEL_E2E_DISPLAY names one: windows under test never go to a desktop
    that DISPLAY alone names."""
    if os.environ.get("PARVEL_E2E_DISPLAY"):
        return
    sys.stdout.flush()
    helper = os.path.join(ROOT, "tools", "with-display.sh")
    os.execvp("bash", ["bash", helper, sys.executable, os.path.abspath(sys.argv[0]),
                       *sys.argv[1:]])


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
        self.started = []
        self.runtime_budget = 0
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all")

    def start(self):
        self.env["DISPLAY"] = os.environ["PARVEL_E2E_DISPLAY"]
        # The prefix is made once, with Wine's X11 windows unmanaged: there is
        # no window manager on the virtual display, and a managed window would
        # wait up to two seconds for one whenever it is hidden.
        result = subprocess.run(["bash", os.path.join(ROOT, "tools", "wine-prefix.sh"), self.prefix],
                                env=self.env, timeout=600)
        check(result.returncode == 0, f"the Wine prefix {self.prefix} could not be made")
        # One persistent server for the whole run. Wine's own background
        # processes outlive the program that started them and would hold any
        # pipe they inherit open, so nothing here reads a Wine program's
        # output through a pipe: wintool writes to a file.
        subprocess.run(["wineserver", "-p"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        self.wintool("list", timeout=120)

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

    def reg_add(self, key, name, value):
        result = subprocess.run(["wine", "reg", "add", key, "/v", name, "/t", "REG_SZ", "/d", value,
                                 "/f"], env=self.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, timeout=60)
        check(result.returncode == 0, f"wine reg add {key} {name} failed")

    def reg_delete(self, key):
        subprocess.run(["wine", "reg", "delete", key, "/f"], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)

    @property
    def work_dir(self):
        path = os.path.join(self.build_dir, "e2e-work")
        os.makedirs(path, exist_ok=True)
        return path

    def parvelc(self):
        """The compiler command, found once: see the module's text."""
        if getattr(self, "_parvelc", None) is None:
            candidates = [os.environ.get("PARVELC") or "",
                          os.path.join(os.path.dirname(self.build_dir), "native", "tools", "parvelc"),
                          shutil.which("parvelc") or ""]
            native = next((c for c in candidates if c and os.access(c, os.X_OK)), None)
            if native:
                self._parvelc = [native]
            else:
                self._parvelc = ["wine", self.program(os.path.join("tools", "parvelc.exe"))]
        return self._parvelc

    def compile(self, script_text, name, folder=None, options=(), no_check=False):
        """Writes the script (CR LF line ends) under BUILD/e2e-work, compiles
        it with this build's runtime and further parvelc `options` (absolute
        paths among them are passed as Windows paths to a Windows parvelc)
        and returns the program's path. A script with a deliberate mistake
        passes no_check=True (parvelc --no-check)."""
        folder = folder or self.work_dir
        os.makedirs(folder, exist_ok=True)
        script = os.path.join(folder, name + ".aut")
        program = os.path.join(folder, name + ".exe")
        with open(script, "wb") as f:
            f.write(script_text.replace("\r\n", "\n").replace("\n", "\r\n").encode("latin-1"))
        command = self.parvelc()
        runtime = self.program("parvel.exe")
        if command[0] == "wine":
            args = [windows_path(script), "-o", windows_path(program), "--runtime",
                    windows_path(runtime)]
            args += [windows_path(o) if os.path.isabs(o) else o for o in options]
        else:
            args = [script, "-o", program, "--runtime", runtime, *options]
        if no_check:
            args.append("--no-check")
        if os.path.exists(program):
            os.remove(program)
        with tempfile.TemporaryFile() as out:
            result = subprocess.run(command + args, env=self.env, stdout=out, stderr=out,
                                    timeout=120)
            out.seek(0)
            log = out.read().decode("latin-1")
        check(result.returncode == 0 and os.path.exists(program),
              f"parvelc failed on {name}: {log.strip()}")
        return program

    def run(self, program, raw_args="", cwd=None, timeout_ms=20000):
        """Runs a program through 'wintool run' with exactly the command line
        '"PROGRAM" RAW_ARGS' and returns its exit code."""
        args = ["run", "--timeout", str(timeout_ms)]
        if cwd is not None:
            args += ["--cwd", windows_path(cwd)]
        args += ["--hex", windows_path(program), raw_args.encode("latin-1").hex() or "-"]
        rc, out = self.wintool(*args, timeout=timeout_ms / 1000 + 30)
        check(rc != 1, f"{os.path.basename(program)} did not end within {timeout_ms} ms")
        check(rc == 0 and out.strip(), f"wintool run failed ({rc}): {out!r}")
        return int(out.split()[0])

    def clipboard(self):
        """The clipboard's text, or None when it holds none."""
        rc, out = self.wintool("clipboard-get")
        return unescape(out.rstrip("\r\n")) if rc == 0 else None

    def set_clipboard(self, text):
        rc, _ = self.wintool("clipboard-set", text)
        check(rc == 0, "wintool could not set the clipboard")

    def edit_text(self, main):
        """The text of the main window's edit field."""
        edits = [c for c in self.children(main) if c.class_name.lower() == "edit"]
        check(edits, f"no edit field in {main}")
        return edits[0].text

    def find(self, title=None, class_name=None):
        """The first top-level window with that title and class, or None."""
        for window in self.windows():
            if (title is None or window.text == title) and (
                    class_name is None or window.class_name == class_name):
                return window
        return None

    def post(self, window, message, wparam=0, lparam=0):
        rc, _ = self.wintool("post", window.handle, str(message), str(wparam), str(lparam))
        check(rc == 0, f"could not post message {message} to {window}")

    def send(self, window, message, wparam=0, lparam=0):
        rc, out = self.wintool("send", window.handle, str(message), str(wparam), str(lparam))
        check(rc == 0, f"could not send message {message} to {window}")
        return out.strip()

    def screenshot(self, path, window=None):
        """Saves the virtual display as PNG, cut to the window when one is
        given; False when the tools for it are missing."""
        if not shutil.which("xwd") or not shutil.which("convert"):
            return False
        crop = []
        if window is not None:
            rc, out = self.wintool("rect", window.handle)
            if rc == 0 and len(out.split()) == 4:
                left, top, right, bottom = (int(v) for v in out.split())
                left, top = max(left, 0), max(top, 0)
                crop = ["-crop", f"{right - left}x{bottom - top}+{left}+{top}", "+repage"]
        xwd = subprocess.run(["xwd", "-root", "-silent", "-display", self.env["DISPLAY"]],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30)
        if xwd.returncode != 0:
            return False
        if os.path.exists(path):
            os.remove(path)
        subprocess.run(["convert", "xwd:-", *crop, "png:" + path], input=xwd.stdout,
                       stderr=subprocess.DEVNULL, timeout=60)
        return os.path.exists(path)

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

    def wait_children(self, window, class_name, timeout=10):
        """The window's children of that class, waited for: a window is
        listed from the moment it exists, before its controls are made."""
        found = poll(lambda: [c for c in self.children(window)
                              if c.class_name.lower() == class_name], timeout)
        check(found, f"no {class_name} control in {window} after {timeout} s")
        return found

    def press(self, window, button, timeout=5):
        """Clicks the button; waited for, as a dialog is listed before its
        controls are made."""
        pressed = poll(lambda: self.wintool("press", window.handle, button)[0] == 0, timeout)
        check(pressed, f"no button {button!r} in {window}")


def poll(get, timeout, interval=0.05):
    """What get() returns once it is true, or its last value when `timeout`
    seconds pass first."""
    deadline = time.time() + timeout
    while True:
        value = get()
        if value or time.time() >= deadline:
            return value
        time.sleep(interval)


def wait_exit(process, timeout=20):
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        raise CaseFailed(f"program did not exit within {timeout} s")
    return process.returncode


def box_text(desktop, box, timeout=5):
    """The box's message; waited for, as the box is listed before its
    controls are made and filled. Empty when none appears in time."""
    statics = poll(lambda: [c for c in desktop.children(box)
                            if c.class_name.lower() == "static" and c.text], timeout)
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
    check(code == 2, f"exit code {code}, expected 2 (stopped by an error box)")


def case_missing_parameters_show_the_error_box(desktop):
    process = desktop.start_program("dispatch_line.exe", ["MsgBox, 0, Title"])
    box = desktop.wait_window(title="Parvel Error", class_name="#32770")
    text = box_text(desktop, box)
    check(text == "Line 1:\nMsgBox, 0, Title\n\nError: The number of parameters is incorrect.",
          f"box text was {text!r}")
    desktop.press(box, "OK")
    code = wait_exit(process)
    check(code == 2, f"exit code {code}, expected 2 (stopped by an error box)")


def case_exit_code_reaches_the_process(desktop):
    process = desktop.start_program("dispatch_line.exe", ["Exit, 7"])
    code = wait_exit(process)
    check(code == 7, f"exit code {code}, expected 7")


def cut_inside_the_last_entry(desktop):
    """A compiled program whose archive lost the last 10 bytes of its last
    entry; the trailer (the archive's offset, the file's last 4 bytes) is
    kept."""
    with open(desktop.compile("SetEnv, a, 1\n", "whole"), "rb") as f:
        data = f.read()
    return data[:-14] + data[-4:]


def case_runtime_without_a_readable_archive_reports_and_ends_with_two(desktop):
    programs = [("noarchive", lambda: open(desktop.program("parvel.exe"), "rb").read()),
                ("damaged", lambda: cut_inside_the_last_entry(desktop))]
    for name, content in programs:
        # The runtime is copied so that a test never runs the build's own file.
        program = os.path.join(desktop.work_dir, name + ".exe")
        with open(program, "wb") as f:
            f.write(content())
        process = desktop.start_program(program)
        box = desktop.wait_window(title="Parvel Error", class_name="#32770")
        check(box_text(desktop, box) == "Unable to open the script file.",
              f"{name}: box text was {box_text(desktop, box)!r}")
        mains = [w for w in desktop.windows() if w.class_name == "Parvel"]
        check(not mains, f"{name}: a main window exists: {mains}")
        desktop.press(box, "OK")
        code = wait_exit(process)
        check(code == 2, f"{name}: exit code {code}, expected 2")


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


# Cases on programs compiled from scripts by parvelc.

def case_compiled_script_ends_with_the_exit_code(desktop):
    program = desktop.compile("SetEnv, a, 1\nSleep, 10\nExit, 3\n", "exit3")
    code = desktop.run(program)
    check(code == 3, f"exit code {code}, expected 3")
    check(desktop.find(class_name="Parvel") is None, "the main window is still there")


def case_compiled_error_in_line_two_stops_the_script(desktop):
    program = desktop.compile(
        "SetEnv, Clipboard, line1ran\nFrobnicate, now\nSetEnv, Clipboard, line3ran\n", "error2",
        no_check=True)
    desktop.set_clipboard("before")
    process = desktop.start_program(program)
    box = desktop.wait_window(title="Parvel Error", class_name="#32770")
    text = box_text(desktop, box)
    check(text == "Line 2:\nFrobnicate, now\n\nError: Unknown command.", f"box text was {text!r}")
    desktop.press(box, "OK")
    code = wait_exit(process)
    check(code == 2, f"exit code {code}, expected 2 (stopped by an error box)")
    clip = desktop.clipboard()
    check(clip == "line1ran", f"clipboard holds {clip!r}: line 1 did not run or line 3 ran")


def case_file_dialog_survives_start_folders_of_any_length(desktop):
    # The dialog overruns its own buffers with a start folder of 1,000
    # characters and the stack with 16,000; such a folder is left out.
    faults = []
    for length in (259, 260, 1000, 16000):
        folder = "C:\\\\" + "a" * (length - 3)  # C:\aaa... in the script
        program = desktop.compile(f"FileSelectFile, picked, 0, {folder}\nExit, 5\n",
                                  f"dialog{length}")
        process = desktop.start_program(program)
        dialog = desktop.wait_window(title="Select File", class_name="#32770")
        desktop.press(dialog, "Cancel")
        code = wait_exit(process)
        if code != 5:
            faults.append(f"{length} characters: exit code {code}, expected 5")
    check(not faults, "; ".join(faults))


def case_windows_parvelc_refuses_devices_and_directories(desktop):
    # The Windows build of the compiler, under Wine: an output that Windows
    # would open as a device, or a directory, is refused with a clear message.
    parvelc = os.path.join(desktop.build_dir, "tools", "parvelc.exe")
    folder = os.path.join(desktop.work_dir, "guard")
    os.makedirs(os.path.join(folder, "existing.exe"), exist_ok=True)
    script = os.path.join(folder, "s.aut")
    with open(script, "wb") as f:
        f.write(b"Exit, 1\r\n")
    cases = [("aux.exe", "is named after a Windows device"),
             ("NUL", "is named after a Windows device"),
             ("com1.exe", "is named after a Windows device"),
             ("existing.exe", "is a directory")]
    faults = []
    for output, reason in cases:
        with tempfile.TemporaryFile() as log:  # never a pipe: Wine's processes keep it open
            result = subprocess.run(
                ["wine", parvelc, windows_path(script), "-o",
                 windows_path(os.path.join(folder, output)), "--runtime",
                 windows_path(desktop.program("parvel.exe"))],
                env=desktop.env, stdout=log, stderr=log, timeout=120)
            log.seek(0)
            text = log.read().decode("latin-1")
        if result.returncode != 1 or reason not in text or "Windows error" in text:
            faults.append(f"{output}: exit {result.returncode}, said {text.strip()!r}")
    check(not faults, "; ".join(faults))
    check(os.path.isdir(os.path.join(folder, "existing.exe")), "the directory was replaced")


HUNG_WINDOW_COMMANDS = [
    "WinActivate, Hung Window",
    "WINMOVE, Hung Window, , 20, 20, 320, 220",
    "WINSETTITLE, Hung Window, , Hung Window",
    "WinMinimize, Hung Window",
    "WinMaximize, Hung Window",
    "WinRestore, Hung Window",
    "WinHide, Hung Window",
    "WINSHOW, Hung Window",
    "IFWINEXIST, Hung Window, Hung text, SETENV, seen, 1",
    "IFWINACTIVE, Hung Window, , SETENV, active, 1",
    "WinWait, Hung Window, Hung text, 3",
    "WinWaitActive, Hung Window, , 1",
    "WINCLOSE, Hung Window",
    "SEND, abc",
    "MOUSEMOVE, 150, 150",
    "LEFTCLICK, 150, 150",
    "WinGetActiveStats, t, w, h, x, y",
    "WINKILL, Hung Window",
]


def case_window_commands_return_from_a_hung_window(desktop):
    # A window whose thread stopped answering: every command returns within
    # 5 s and the script goes on; WinKill ends the hung program.
    log = os.path.join(desktop.work_dir, "hung.log")
    if os.path.exists(log):
        os.remove(log)
    stamp = f"FILEAPPEND, %A_HOUR%:%A_MIN%:%A_SEC%\\n, {windows_path(log).replace(chr(92), chr(92) * 2)}"
    lines = ["SetWinDelay, 0", stamp]
    for command in HUNG_WINDOW_COMMANDS:
        lines += [command, stamp]
    lines.append("Exit, 7")
    program = desktop.compile("\n".join(lines) + "\n", "hung")
    hung = desktop.start_program("hangtool.exe", ["hang", "Hung Window", "120"])
    desktop.wait_window(title="Hung Window")
    time.sleep(1.5)  # past the second in which it still answers
    process = desktop.start_program(program)
    code = wait_exit(process, timeout=5 * len(HUNG_WINDOW_COMMANDS) + 20)
    check(code == 7, f"exit code {code}, expected 7")
    with open(log) as f:
        stamps = [line.strip() for line in f if line.strip()]
    check(len(stamps) == len(HUNG_WINDOW_COMMANDS) + 1, f"{len(stamps)} time stamps: {stamps}")
    seconds = [int(h) * 3600 + int(m) * 60 + int(s) for h, m, s in (t.split(":") for t in stamps)]
    slow = [(HUNG_WINDOW_COMMANDS[i], seconds[i + 1] - seconds[i])
            for i in range(len(HUNG_WINDOW_COMMANDS)) if seconds[i + 1] - seconds[i] > 5]
    check(not slow, f"commands that took longer than 5 s: {slow}")
    check(wait_exit(hung, timeout=10) is not None, "WinKill left the hung program running")


def case_a_window_that_vanishes_during_searches_is_simply_not_found(desktop):
    flicker = desktop.start_program("hangtool.exe", ["flicker", "Flicker Window", "4"])
    script = ("SetWinDelay, 0\nREPEAT, 60\nIFWINEXIST, Flicker Window, Hung text, WinHide, "
              "Flicker Window\nWINSETTITLE, Flicker Window, , Flicker Window\n"
              "WinMinimize, Flicker Window\nENDREPEAT\nExit, 6\n")
    process = desktop.start_program(desktop.compile(script, "flicker"))
    code = wait_exit(process, timeout=60)
    check(code == 6, f"exit code {code}, expected 6")
    wait_exit(flicker, timeout=20)

def case_error_box_of_a_long_line_fits_on_the_screen(desktop):
    screen = (0, 0, 1024, 768)
    lines = ["x" * 300,  # a run without blanks
             "Frobnicate," + " word" * 3000]  # 15,011 characters
    for number, line in enumerate(lines):
        program = desktop.compile(line + "\n", f"longline{number}", no_check=True)
        process = desktop.start_program(program)
        box = desktop.wait_window(title="Parvel Error", class_name="#32770")
        text = box_text(desktop, box)
        rc, out = desktop.wintool("rect", box.handle)
        check(rc == 0 and len(out.split()) == 4, f"wintool rect failed: {out!r}")
        left, top, right, bottom = (int(v) for v in out.split())
        desktop.press(box, "OK")
        wait_exit(process)
        check(text.startswith("Line 1:\n") and text.endswith("\n\nError: Unknown command."),
              f"line {number}: box text was {text!r}")
        check(screen[0] <= left and screen[1] <= top and right <= screen[2] and bottom <= screen[3],
              f"line {number}: the box lies at {left},{top}-{right},{bottom}, outside the screen")
        rows = text.split("\n\nError: ")[0].split("\n")[1:]
        check(len(rows) <= 4 and all(len(r) <= 103 for r in rows),
              f"line {number}: the line is shown in {[len(r) for r in rows]} characters")


# Raw command line after the program name -> the words the script sees.
COMMAND_LINES = [
    ("one two  three", ["one", "two", "three"]),
    ('"D:\\My Files\\a.txt" x', ["D:\\My Files\\a.txt", "x"]),
    ('say "hi there"', ["say", "hi there"]),
    ('a""b', ['a"b']),
    ('"a""b"', ["ab"]),
    ('"" y', ['"', "y"]),
    ('" "', [" "]),
    ("", []),
    ("   ", []),
    ("tab\there", ["tab\there"]),
    # A word is cut at 1,024 characters and nothing after it is taken.
    ("x" * 1030 + " after", ["x" * 1024]),
]


def case_command_line_words_become_variables(desktop):
    program = desktop.compile("SetEnv, Clipboard, [%0%|%1%|%2%|%3%]\n", "words")
    faults = []
    for raw, words in COMMAND_LINES:
        desktop.set_clipboard("not run")
        code = desktop.run(program, raw)
        padded = (words + ["", "", ""])[:3]
        expected = f"[{len(words)}|{'|'.join(padded)}]"
        got = desktop.clipboard()
        if code != 0 or got != expected:
            faults.append(f"{raw!r}: got {got!r} (exit {code}), expected {expected!r}")
    check(not faults, "; ".join(faults))


def case_script_paths_follow_the_program_and_the_working_directory(desktop):
    tools = os.path.join(desktop.work_dir, "my tools")
    elsewhere = os.path.join(desktop.work_dir, "elsewhere")
    os.makedirs(elsewhere, exist_ok=True)
    program = desktop.compile(
        "SetEnv, Clipboard, %A_SCRIPTFULLPATH%|%A_SCRIPTNAME%|%A_SCRIPTDIR%|%A_WORKINGDIR%\n",
        "paths", folder=tools)
    desktop.set_clipboard("not run")
    code = desktop.run(program, cwd=elsewhere)
    check(code == 0, f"exit code {code}")
    expected = "|".join([windows_path(program), "paths.exe", windows_path(tools) + "\\",
                         windows_path(elsewhere)])
    got = desktop.clipboard()
    check(got == expected, f"got {got!r}, expected {expected!r}")


# Wine's version setting for one program -> A_OSTYPE, A_OSVERSION.
OS_VERSIONS = [
    ("winxp", "WIN32_NT", "WIN_XP"),
    ("win2k", "WIN32_NT", "WIN_2000"),
    ("nt40", "WIN32_NT", "WIN_NT4"),
    ("win98", "WIN32_WINDOWS", "WIN_98"),
    ("win95", "WIN32_WINDOWS", "WIN_95"),
    ("winme", "WIN32_WINDOWS", "WIN_ME"),
]


def case_os_variables_follow_the_reported_version(desktop):
    program = desktop.compile("SetEnv, Clipboard, %A_OSTYPE%|%A_OSVERSION%\n", "osversion")
    key = r"HKCU\Software\Wine\AppDefaults\osversion.exe"
    faults = []
    try:
        for version, os_type, os_version in OS_VERSIONS:
            desktop.reg_add(key, "Version", version)
            desktop.set_clipboard("not run")
            code = desktop.run(program)
            got = desktop.clipboard()
            if code != 0 or got != f"{os_type}|{os_version}":
                faults.append(f"{version}: got {got!r} (exit {code})")
    finally:
        desktop.reg_delete(key)
    check(not faults, "; ".join(faults))


# Messages that a user's actions send to the main window: the system's
# numbers, and the program's own ids from resources/resource_ids.h.
WM_CLOSE = 0x0010
WM_COMMAND = 0x0111
WM_SYSCOMMAND = 0x0112
SC_MINIMIZE = 0xF020
WM_LBUTTONDBLCLK = 0x0203
TRAY_CALLBACK = IDS["MSG_TRAY_CALLBACK"]
TRAY_PAUSE = IDS["ID_TRAY_PAUSE"]
TRAY_EXIT = IDS["ID_TRAY_EXIT"]
SYS_PAUSE = IDS["ID_SYS_PAUSE"]
SYS_RESUME = IDS["ID_SYS_RESUME"]

# A script that never ends by itself and shows a different line every tick
# or two, so that its progress can be seen in the edit field.
BUSY_LOOP = "loop:\nSleep, 30\nSetEnv, a, 1\nGoto, loop\n"


def start_compiled(desktop, script, name):
    """Starts a compiled script and returns (process, main window)."""
    process = desktop.start_program(desktop.compile(script, name))
    main = desktop.wait_window(class_name="Parvel")
    check(main.text == "Compiled Parvel v2.64 Script.", f"main window title {main.text!r}")
    desktop.wait_children(main, "edit")
    return process, main


def edit_samples(desktop, main, count=8, interval=0.1):
    texts = []
    for _ in range(count):
        texts.append(desktop.edit_text(main))
        time.sleep(interval)
    return texts


def check_running(desktop, main, what):
    texts = edit_samples(desktop, main)
    check(len(set(texts)) >= 2, f"{what}: the script makes no progress (edit: {texts[-1]!r})")


def check_paused(desktop, main, what):
    texts = edit_samples(desktop, main)
    check(len(set(texts)) == 1, f"{what}: the script still runs ({sorted(set(texts))})")


def end_by_tray_exit(desktop, process, main):
    desktop.post(main, WM_COMMAND, TRAY_EXIT)
    code = wait_exit(process)
    check(code == 0, f"exit code {code} after Exit from the tray menu, expected 0")


def case_tray_menu_pauses_resumes_and_ends_the_script(desktop):
    process, main = start_compiled(desktop, BUSY_LOOP, "traymenu")
    check_running(desktop, main, "at start")
    # 'send' returns once the command is handled; no tick can run meanwhile.
    desktop.send(main, WM_COMMAND, TRAY_PAUSE)
    check_paused(desktop, main, "after Pause Script")
    desktop.send(main, WM_COMMAND, TRAY_PAUSE)
    check_running(desktop, main, "after the second Pause Script")
    end_by_tray_exit(desktop, process, main)
    check(desktop.find(class_name="Parvel") is None, "the main window is still there")


def case_system_menu_pauses_and_resumes_the_script(desktop):
    process, main = start_compiled(desktop, BUSY_LOOP, "sysmenu")
    desktop.send(main, WM_SYSCOMMAND, SYS_PAUSE)
    check_paused(desktop, main, "after Pause Script Execution")
    desktop.send(main, WM_SYSCOMMAND, SYS_RESUME)
    check_running(desktop, main, "after Resume Script Execution")
    end_by_tray_exit(desktop, process, main)


def case_close_button_ends_a_script_with_break_on(desktop):
    process, main = start_compiled(desktop, BUSY_LOOP, "closeon")
    check_running(desktop, main, "at start")
    desktop.post(main, WM_CLOSE)
    code = wait_exit(process)
    check(code == 0, f"exit code {code}, expected 0")


def case_close_and_pause_are_refused_with_break_off(desktop):
    process, main = start_compiled(desktop, "Break, Off\n" + BUSY_LOOP, "closeoff")
    check_running(desktop, main, "at start")  # Break, Off has run by now
    desktop.send(main, WM_CLOSE)
    desktop.send(main, WM_SYSCOMMAND, SYS_PAUSE)
    check(process.poll() is None, "the program ended on WM_CLOSE with Break off")
    check(desktop.find(class_name="Parvel") is not None, "the main window is gone")
    check_running(desktop, main, "after the refused close and pause")
    end_by_tray_exit(desktop, process, main)


def case_tray_double_click_shows_the_main_window(desktop):
    process, main = start_compiled(desktop, "SetEnv, a, 1\nSleep, 100000\n", "traydouble")
    check(not main.visible, "the main window is visible at start")
    deadline = time.time() + 10
    while desktop.edit_text(main) != "Line: 2\r\n\r\nSleep, 100000" and time.time() < deadline:
        time.sleep(0.1)
    desktop.post(main, TRAY_CALLBACK, 0, WM_LBUTTONDBLCLK)
    deadline = time.time() + 10
    shown = None
    while time.time() < deadline:
        shown = desktop.find(class_name="Parvel")
        if shown is not None and shown.visible:
            break
        time.sleep(0.1)
    check(shown is not None and shown.visible, "the main window did not appear")
    text = desktop.edit_text(shown)
    check(text == "Line: 2\r\n\r\nSleep, 100000", f"edit field shows {text!r}")
    time.sleep(0.5)  # let the window paint before the picture is taken
    picture = os.path.join(desktop.work_dir, "main-window.png")
    if not desktop.screenshot(picture, shown):
        print("  (no screenshot: xwd or convert is missing)", flush=True)
    # Minimising hides it again.
    desktop.send(shown, WM_SYSCOMMAND, SC_MINIMIZE)
    hidden = desktop.find(class_name="Parvel")
    check(hidden is not None and not hidden.visible, "the minimised main window is visible")
    end_by_tray_exit(desktop, process, main)


NOTEPAD = "Untitled - Notepad"
VK_SHIFT, VK_CONTROL, VK_MENU = 0x10, 0x11, 0x12

# Typed into notepad. A lowercase letter sent with StoreCapslockMode off
# comes out in capitals exactly when Caps Lock is on as notepad sees it, so
# the letters a to d show the toggle at four moments: off at the start (a),
# on after SetCapslockState (B), on again after a Send that had to turn it
# off for its duration (C), off after SetCapslockState, Off (d). (Under Wine
# another program cannot read notepad's toggle without clearing it.)
TYPING_SCRIPT = """WinWaitActive, Untitled - Notepad, , 20
IfEqual, ERRORLEVEL, 1, Exit, 9
SetStoreCapslockMode, Off
Send, a
SetCapslockState, On
Send, b
SetStoreCapslockMode, On
Send, {ENTER}Hello World 123 {!}?.,{ENTER}
SetStoreCapslockMode, Off
Send, c
SetCapslockState, Off
Send, d
Exit, 4
"""
TYPED = "aB\r\nHello World 123 !?.,\r\nCd"


def key_down(desktop, vk):
    rc, out = desktop.wintool("key-state", str(vk))
    check(rc == 0 and len(out.split()) == 2, f"wintool key-state failed: {out!r}")
    return out.split()[0] == "1"


def type_into_notepad(desktop, script, name):
    """Runs a compiled script while Wine's notepad is the foreground window
    and returns its exit code and the text notepad holds afterwards."""
    notepad = subprocess.Popen(["wine", "notepad"], env=desktop.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    desktop.started.append(notepad)
    try:
        window = desktop.wait_window(title=NOTEPAD, class_name="Notepad")
        rc, _ = desktop.wintool("focus", window.handle)
        check(rc == 0, "notepad could not be made the foreground window")
        code = desktop.run(desktop.compile(script, name), timeout_ms=30000)
        edits = [c for c in desktop.children(window) if c.class_name.lower() == "edit"]
        check(edits, "notepad has no edit field")
        return code, edits[0].text
    finally:
        # Notepad would ask whether to save the text: end it outright.
        notepad.kill()
        notepad.wait()

# Blocks as a user writes them: notepad is activated when it is open and
# started when it is not, and a retry loop reads the greeting from its
# settings, writing the defaults in its Else when there are none yet.
NOTEPAD_OR_RUN_SCRIPT = """IfWinExist, Untitled - Notepad, , {
    WinActivate, Untitled - Notepad
    FileAppend, found\\n, LOG
} Else {
    Run, notepad.exe
    WinWait, Untitled - Notepad, , 20
    FileAppend, started\\n, LOG
}
SetEnv, misses, 0
Repeat, 3
    IfExist, INI, {
        IniRead, greeting, INI, main, greeting
        Goto, ready
    } Else {
        EnvAdd, misses, 1
        IniWrite, hello, INI, main, greeting
    }
EndRepeat
Exit, 9
ready:
WinActivate, Untitled - Notepad
WinWaitActive, Untitled - Notepad, , 10
IfEqual, ERRORLEVEL, 1, Exit, 8
Send, %greeting%{ENTER}
FileAppend, misses %misses%\\n, LOG
Exit, 4
"""


def notepad_text(desktop, window):
    edits = [c for c in desktop.children(window) if c.class_name.lower() == "edit"]
    check(edits, "notepad has no edit field")
    return edits[0].text


def case_blocks_start_or_activate_notepad_and_retry_with_an_else(desktop):
    check(desktop.find(title=NOTEPAD) is None, "a notepad is open before the case")
    log = fresh_log(desktop, "blocks.log")
    ini = fresh_log(desktop, "blocks.ini")
    program = desktop.compile(NOTEPAD_OR_RUN_SCRIPT.replace("LOG", script_path(log))
                              .replace("INI", script_path(ini)), "blocks")
    notepad = None
    try:
        # No notepad and no settings: the Else branches start notepad and
        # write the settings, which the loop's second try reads.
        code = desktop.run(program, timeout_ms=30000)
        check(code == 4, f"exit code {code}, expected 4 (8: notepad never became active)")
        notepad = desktop.wait_window(title=NOTEPAD, class_name="Notepad")
        check(read_log(log) == "started\nmisses 1\n", f"the log holds {read_log(log)!r}")
        check(notepad_text(desktop, notepad) == "hello\r\n",
              f"notepad holds {notepad_text(desktop, notepad)!r}")
        # Both there: the first branches activate notepad and read at once.
        code = desktop.run(program, timeout_ms=30000)
        check(code == 4, f"exit code {code} on the second run, expected 4")
        check(read_log(log) == "started\nmisses 1\nfound\nmisses 0\n",
              f"the log holds {read_log(log)!r}")
        check(notepad_text(desktop, notepad) == "hello\r\nhello\r\n",
              f"notepad holds {notepad_text(desktop, notepad)!r}")
    finally:
        # The script's notepad would ask whether to save its text: end it outright.
        if notepad is not None:
            subprocess.run(["wine", "taskkill", "/F", "/PID", str(notepad.pid)], env=desktop.env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
            rc, _ = desktop.wintool("gone", notepad.handle, "--timeout", "10000", timeout=40)
            check(rc == 0, "the script's notepad could not be ended")


def case_braces_that_do_not_pair_are_refused_with_one_box(desktop):
    program = desktop.compile("SetEnv, x, 1\nIfEqual, x, 1, {\nExit, 5\n", "unpaired",
                              no_check=True)
    process = desktop.start_program(program)
    box = desktop.wait_window(title="Parvel Error", class_name="#32770")
    text = box_text(desktop, box)
    check(text == "Line 2:\nIfEqual, x, 1, {\n\nError: This block has no } to close it.",
          f"box text was {text!r}")
    desktop.press(box, "OK")
    code = wait_exit(process)
    check(code == 2, f"exit code {code}, expected 2 (refused at its start)")

# Programs people ship: their own icon, version and execution level, and
# code signing.

ICON_RGB = (0x1E, 0x90, 0xD8)  # the colour of the test icon


def write_icon(path, sizes, rgb):
    """An .ico file of 32-bit images of one colour in a white frame, one per size."""
    images = []
    for size in sizes:
        header = (40).to_bytes(4, "little") + size.to_bytes(4, "little") + \
            (2 * size).to_bytes(4, "little") + (1).to_bytes(2, "little") + \
            (32).to_bytes(2, "little") + bytes(24)
        edge = max(1, size // 8)  # a white frame around the colour
        pixels = b"".join(
            b"\xff\xff\xff\xff" if min(x, y, size - 1 - x, size - 1 - y) < edge
            else bytes([rgb[2], rgb[1], rgb[0], 255]) for y in range(size) for x in range(size))
        mask = bytes(size * ((size + 31) // 32 * 4))
        images.append(header + pixels + mask)
    out = (0).to_bytes(2, "little") + (1).to_bytes(2, "little") + len(sizes).to_bytes(2, "little")
    offset = 6 + 16 * len(sizes)
    for size, image in zip(sizes, images):
        out += bytes([size % 256, size % 256, 0, 0]) + (1).to_bytes(2, "little") + \
            (32).to_bytes(2, "little") + len(image).to_bytes(4, "little") + \
            offset.to_bytes(4, "little")
        offset += len(image)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


def pe_check(program, expect):
    result = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "pe_check.py"), program,
                             json.dumps(expect)], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=60)
    check(result.returncode == 0, "pefile: " + result.stdout.decode("utf-8", "replace").strip())


def image_colours(path):
    """The colours of a picture as a set of 'RRGGBB' texts."""
    out = subprocess.run(["convert", path, "-format", "%c", "histogram:info:-"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60).stdout
    return {m.upper() for m in re.findall(rb"#([0-9A-Fa-f]{6})", out) for m in [m.decode()]}


VERSION_OPTIONS = ["FileVersion=3.1.4.15", "ProductVersion=3.1", "ProductName=Tray Demo",
                   "CompanyName=Example Ltd", "FileDescription=Shows its own icon",
                   "LegalCopyright=\u00a9 2026 Example Ltd", "OriginalFilename=own.exe",
                   "InternalName=own", "Comments=made by parvelc"]


def case_program_shows_its_own_icon_and_version(desktop):
    icon = os.path.join(desktop.work_dir, "own.ico")
    write_icon(icon, [16, 32, 48], ICON_RGB)
    options = ["--icon", icon, "--run-as", "highest"]
    for setting in VERSION_OPTIONS:
        options += ["--version-info", setting]
    program = desktop.compile("IfEqual, 1, wait, Goto, wait\nExit, 4\nwait:\nSleep, 60000\n",
                              "own", options=options)
    expect = {"strings": dict(s.split("=", 1) for s in VERSION_OPTIONS),
              "file_version": [3, 1, 4, 15], "product_version": [3, 1, 0, 0],
              "icon_sizes": [[16, 16], [32, 32], [48, 48]], "level": "highestAvailable"}
    if desktop.runtime_budget:
        expect["budget"] = desktop.runtime_budget
    pe_check(program, expect)
    check(desktop.run(program) == 4, "the program did not run its script to Exit, 4")

    rc, out = desktop.wintool("version-info", windows_path(program))
    check(rc == 0, f"GetFileVersionInfo found nothing: {out!r}")
    lines = out.splitlines()
    check(lines[0] == "fixed 3.1.4.15 3.1.0.0", f"fixed numbers {lines[0]!r}")
    strings = dict(line.split("\t", 1) for line in lines[1:] if "\t" in line)
    for setting in VERSION_OPTIONS:
        key, value = setting.split("=", 1)
        if value.isascii():
            check(strings.get(key) == value, f"{key} reads {strings.get(key)!r}")
    colour = "%02x%02x%02x" % ICON_RGB
    rc, out = desktop.wintool("icon", windows_path(program), "48")
    check(rc == 0, f"icon IDI_PARVEL does not load: {out!r}")
    check(f"extracted {colour}" in out.splitlines(), f"ExtractIconEx: {out!r}")
    check(f"loaded 48 48 {colour}" in out.splitlines(), f"LoadImage of icon IDI_PARVEL: {out!r}")

    # The tray shows the new icon.
    process = desktop.start_program(program, ["wait"])
    main = desktop.wait_window(class_name="Parvel")
    tray = desktop.wait_window(class_name="__winex11_standalone_tray")
    time.sleep(1.0)  # let the tray paint its icons
    picture = os.path.join(desktop.work_dir, "tray-icon.png")
    if desktop.screenshot(picture, tray):
        check(colour.upper() in image_colours(picture),
              f"the tray ({picture}) does not show the icon's colour")
    else:
        print("  (no screenshot: xwd or convert is missing)", flush=True)
    end_by_tray_exit(desktop, process, main)


def write_png_icon(path, chunk_size):
    """An .ico file of one 256x256 PNG image that carries a private chunk of
    `chunk_size` bytes (as editors store their own data)."""
    def chunk(kind, data):
        return (len(data).to_bytes(4, "big") + kind + data +
                zlib.crc32(kind + data).to_bytes(4, "big"))
    rows = b"".join(b"\0" + bytes([40, 90, 200, 255]) * 256 for _ in range(256))
    png = (b"\x89PNG\r\n\x1a\n" +
           chunk(b"IHDR", (256).to_bytes(4, "big") * 2 + bytes([8, 6, 0, 0, 0])) +
           chunk(b"prVt", random.Random(3).randbytes(chunk_size)) +
           chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    entry = bytes([0, 0, 0, 0]) + (1).to_bytes(2, "little") + (32).to_bytes(2, "little") + \
        len(png).to_bytes(4, "little") + (22).to_bytes(4, "little")
    with open(path, "wb") as f:
        f.write((0).to_bytes(2, "little") + (1).to_bytes(2, "little") +
                (1).to_bytes(2, "little") + entry + png)


def archive_start(program):
    with open(program, "rb") as f:
        data = f.read()
    return int.from_bytes(data[-4:], "little"), data


def make_certificate(work):
    key, cert = os.path.join(work, "key.pem"), os.path.join(work, "cert.pem")
    if not os.path.exists(cert):
        made = subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                               "-keyout", key, "-out", cert, "-days", "2", "-subj",
                               "/CN=Parvel e2e"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=120)
        check(made.returncode == 0, "openssl could not make a certificate")
    return key, cert


def osslsigncode(*args):
    out = args[args.index("-out") + 1]
    if os.path.exists(out):
        os.remove(out)
    result = subprocess.run(["osslsigncode", *args], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=120)
    check(result.returncode == 0, f"osslsigncode {args[0]} failed: {result.stdout!r}")


def programs_for_every_padding(desktop, script, name, work, options=(), paddings=range(8)):
    """Programs of `script` lengthened by a comment of letters that do not
    compress, one for each padding (0 to 7 bytes) that signing will add."""
    noise = "".join(random.Random(7).choice("abcdefghijklmnopqrstuvwxyz") for _ in range(64))
    programs = {}
    for length in range(64):
        program = desktop.compile(script + "; " + noise[:length] + "\n", name, folder=work,
                                  options=options)
        padding = (8 - os.path.getsize(program) % 8) % 8
        if padding in paddings and padding not in programs:
            programs[padding] = os.path.join(work, f"{name}{padding}.exe")
            shutil.copyfile(program, programs[padding])
        if len(programs) == len(paddings):
            break
    check(len(programs) == len(paddings), f"programs for the paddings {sorted(programs)} only")
    return programs


def run_in_parallel(desktop, runs):
    """Runs (program, cwd) pairs side by side; their exit codes, in order."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        return list(pool.map(lambda run: desktop.run(run[0], cwd=run[1]), runs))


def case_signed_program_verifies_runs_and_installs_its_files(desktop):
    """Every padding that signing adds (0 to 7 bytes): the signed program
    verifies, runs and installs its file, and so does the program after its
    signature was removed again (the padding left behind)."""
    work = os.path.join(desktop.work_dir, "signed")
    os.makedirs(work, exist_ok=True)
    key, cert = make_certificate(work)
    payload = b"installed from a signed program\r\n" * 20
    with open(os.path.join(work, "payload.txt"), "wb") as f:
        f.write(payload)
    script = "FileInstall, payload.txt, installed.txt\nIfEqual, ERRORLEVEL, 1, Exit, 9\nExit, 6\n"
    unsigned = programs_for_every_padding(desktop, script, "unsigned", work)
    runs = []
    for padding, program in sorted(unsigned.items()):
        signed = os.path.join(work, f"signed{padding}.exe")
        removed = os.path.join(work, f"removed{padding}.exe")
        osslsigncode("sign", "-certs", cert, "-key", key, "-in", program, "-out", signed)
        verify = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, signed],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        check(verify.returncode == 0, f"padding {padding}: the signature does not verify")
        osslsigncode("remove-signature", "-in", signed, "-out", removed)
        check(os.path.getsize(removed) == os.path.getsize(program) + padding,
              f"padding {padding}: the unsigned program is not the program and its padding")
        for kind, path in (("signed", signed), ("unsigned again", removed)):
            folder = os.path.join(work, f"run-{kind.replace(' ', '-')}{padding}")
            shutil.rmtree(folder, ignore_errors=True)
            os.makedirs(folder)
            runs.append((f"padding {padding}, {kind}", path, folder))
    codes = run_in_parallel(desktop, [(path, folder) for _, path, folder in runs])
    faults = []
    for (what, _, folder), code in zip(runs, codes):
        installed = os.path.join(folder, "installed.txt")
        content = open(installed, "rb").read() if os.path.exists(installed) else None
        if code != 6 or content != payload:
            faults.append(f"{what}: exit {code}, installed {content is not None}")
    check(not faults, "; ".join(faults))
    command = desktop.parvelc()
    signed = os.path.join(work, "signed7.exe")
    listed = windows_path(signed) if command[0] == "wine" else signed
    listing = subprocess.run(command + ["--list", listed], env=desktop.env,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    check(listing.returncode == 0 and b"payload.txt" in listing.stdout,
          f"parvelc --list on the signed program: {listing.stdout!r}")


def case_signed_program_runs_its_own_script_not_one_hidden_in_its_image(desktop):
    """A complete archive inside the program's image, at the offset X with
    the program's own archive at A = 256 X: a trailer read one byte too late
    (a padding guessed one byte short) names X. The icon's private chunk
    sizes the image; the hidden archive stands in the header's slack (an
    icon chunk could carry it only in an image of many megabytes). Signed,
    with every padding from 1 to 7, the program runs its own script."""
    work = os.path.join(desktop.work_dir, "hidden")
    os.makedirs(work, exist_ok=True)
    key, cert = make_certificate(work)
    hidden_program = desktop.compile("Exit, 77\n", "hidden", folder=work)
    start, data = archive_start(hidden_program)
    hidden = data[start:-4]
    # The image's end A from an icon of a first size, then the size that
    # puts A at 256 times a slack offset of the headers.
    probe_icon = os.path.join(work, "probe.ico")
    write_png_icon(probe_icon, 100000)
    probe_start, probe = archive_start(desktop.compile("Exit, 5\n", "probe", folder=work,
                                                       options=["--icon", probe_icon]))
    pe = int.from_bytes(probe[0x3C:0x40], "little")
    sections = int.from_bytes(probe[pe + 6:pe + 8], "little")
    table_end = pe + 24 + int.from_bytes(probe[pe + 20:pe + 22], "little") + 40 * sections
    headers_end = int.from_bytes(probe[pe + 24 + 60:pe + 24 + 64], "little")
    hidden_at = (table_end + 15) // 16 * 16 + 16
    check(hidden_at + len(hidden) <= headers_end and
          probe[hidden_at:hidden_at + len(hidden)] == bytes(len(hidden)),
          "no room for the hidden archive in the headers' slack")
    icon = os.path.join(work, "sized.ico")
    write_png_icon(icon, 100000 + 256 * hidden_at - probe_start)
    programs = programs_for_every_padding(desktop, "Exit, 5\n", "sized", work,
                                          options=["--icon", icon], paddings=range(1, 8))
    runs = []
    for padding, program in sorted(programs.items()):
        start, data = archive_start(program)
        check(start == 256 * hidden_at, f"the archive is at {start}, not {256 * hidden_at}")
        with open(program, "wb") as f:
            f.write(data[:hidden_at] + hidden + data[hidden_at + len(hidden):])
        signed = os.path.join(work, f"signed{padding}.exe")
        osslsigncode("sign", "-certs", cert, "-key", key, "-in", program, "-out", signed)
        runs.append((signed, work))
    codes = run_in_parallel(desktop, runs)
    check(codes == [5] * len(codes), f"exit codes {codes} for the paddings 1 to 7, expected 5")


def window_rect(desktop, window):
    rc, out = desktop.wintool("rect", window.handle)
    check(rc == 0, f"no rectangle of {window}")
    return [int(v) for v in out.split()]


def case_mouse_lands_on_the_pixel_it_names(desktop):
    """Nine consecutive rows and columns read back unchanged, and a click
    reaches a target of one pixel. The screen is the display's (1024x768,
    or the size PARVEL_E2E_SCREEN names, which the case checks)."""
    rc, out = desktop.wintool("screen")
    check(rc == 0, "wintool could not read the screen size")
    screen = "x".join(out.split())
    expected = os.environ.get("PARVEL_E2E_SCREEN")
    check(expected is None or screen == expected, f"the screen is {screen}, not {expected}")
    desktop.start_program("pixel_target.exe")
    frame = desktop.wait_window(title="Pixel Target", class_name="PixelTargetFrame")
    targets = [c for c in desktop.children(frame) if c.class_name == "PixelTarget"]
    check(targets, "the fixture shows no target")
    left, top = window_rect(desktop, frame)[:2]
    target_left, target_top, target_right, target_bottom = window_rect(desktop, targets[0])
    check((target_right - target_left, target_bottom - target_top) == (1, 1),
          "the target is not one pixel")
    log = fresh_log(desktop, "mouse.log")
    points = [(60 + i, 70 + i) for i in range(9)]
    lines = ["WinActivate, Pixel Target", "WinWaitActive, Pixel Target, , 10",
             "IfEqual, ERRORLEVEL, 1, Exit, 9"]
    for x, y in points:
        lines += [f"MouseMove, {x}, {y}", "MouseGetPos, x, y",
                  f"FileAppend, %x% %y%\\n, {script_path(log)}"]
    lines += [f"LeftClick, {target_left - left}, {target_top - top}", "Sleep, 200", "Exit, 5"]
    code = desktop.run(desktop.compile("\n".join(lines) + "\n", "mouse"))
    check(code == 5, f"exit code {code}, expected 5 (9: the fixture never became active)")
    read = read_log(log)
    expected_log = "".join(f"{x} {y}\n" for x, y in points)
    check(read == expected_log, f"on {screen} MouseGetPos read {read!r}, expected {expected_log!r}")
    clicked = desktop.find(class_name="PixelTargetFrame")
    check(clicked is not None and clicked.text == "hit",
          f"on {screen} the click on the pixel at {target_left},{target_top} "
          f"{'left no trace' if clicked is None else repr(clicked.text)}")


def case_send_types_into_notepad(desktop):
    code, typed = type_into_notepad(desktop, TYPING_SCRIPT, "typing")
    check(code == 4, f"exit code {code}, expected 4 (9: notepad never became active)")
    check(typed == TYPED, f"notepad holds {typed!r}, expected {TYPED!r}")
    held = [name for name, vk in (("Shift", VK_SHIFT), ("Ctrl", VK_CONTROL), ("Alt", VK_MENU))
            if key_down(desktop, vk)]
    check(not held, f"keys left down after Send: {held}")


# The layout of the virtual display has no key for ( and ) nor for the
# accented letters; the script is saved in Windows-1252.
EVERY_CHARACTER_SCRIPT = """WinWaitActive, Untitled - Notepad, , 20
IfEqual, ERRORLEVEL, 1, Exit, 9
Send, (a) [b] {{}c} \xe9 \xfc \xdf 100\\%
Exit, 4
"""


def case_send_types_characters_the_layout_has_no_key_for(desktop):
    code, typed = type_into_notepad(desktop, EVERY_CHARACTER_SCRIPT, "everychar")
    check(code == 4, f"exit code {code}, expected 4 (9: notepad never became active)")
    expected = "(a) [b] {c} \xe9 \xfc \xdf 100%"
    check(typed == expected, f"notepad holds {typed!r}, expected {expected!r}")


VK_LWIN = 0x5B
MODIFIERS = (("Shift", VK_SHIFT), ("Ctrl", VK_CONTROL), ("Alt", VK_MENU), ("Win", VK_LWIN))
HOLD_KEYS = "Send, {CTRLDOWN}{SHIFTDOWN}{ALTDOWN}{LWINDOWN}\n"


def keys_held(desktop):
    return [name for name, vk in MODIFIERS if key_down(desktop, vk)]


def wait_for_line(desktop, main, text, timeout=10):
    deadline = time.time() + timeout
    while text not in desktop.edit_text(main):
        check(time.time() < deadline, f"the script never reached {text!r}")
        time.sleep(0.05)


def case_no_key_stays_down_however_the_program_ends(desktop):
    faults = []
    code = desktop.run(desktop.compile(HOLD_KEYS + "Exit, 4\n", "holdexit"))
    if code != 4 or keys_held(desktop):
        faults.append(f"Exit: exit code {code}, keys down {keys_held(desktop)}")

    process = desktop.start_program(desktop.compile(HOLD_KEYS + "Frobnicate, now\n", "holderror",
                                                          no_check=True))
    box = desktop.wait_window(title="Parvel Error", class_name="#32770")
    if keys_held(desktop):  # the user answers the box with no key held
        faults.append(f"error box: keys down while it shows {keys_held(desktop)}")
    desktop.press(box, "OK")
    wait_exit(process)

    for how, message, wparam in (("tray Exit", WM_COMMAND, TRAY_EXIT), ("close", WM_CLOSE, 0)):
        process, main = start_compiled(desktop, HOLD_KEYS + BUSY_LOOP, "holduser")
        wait_for_line(desktop, main, "Sleep, 30")
        desktop.post(main, message, wparam)
        code = wait_exit(process)
        if code != 0 or keys_held(desktop):
            faults.append(f"{how}: exit code {code}, keys down {keys_held(desktop)}")
    check(not faults, "; ".join(faults))


def case_tray_exit_stops_a_long_send(desktop):
    # 100,000 keys at the KeyDelay of 20 ms would take over an hour.
    process, main = start_compiled(desktop, "SetEnv, a, 1\nSend, {SHIFTDOWN}{a 100000}\n",
                                   "longsend")
    wait_for_line(desktop, main, "SetEnv")
    time.sleep(0.5)  # the Send runs by now
    check(process.poll() is None, "the program ended before it was asked to")
    asked = time.time()
    desktop.post(main, WM_COMMAND, TRAY_EXIT)
    code = wait_exit(process, timeout=10)
    check(code == 0, f"exit code {code}, expected 0")
    print(f"  (ended {time.time() - asked:.2f} s after the request)", flush=True)
    held = keys_held(desktop) + (["A"] if key_down(desktop, ord("A")) else [])
    check(not held, f"keys left down: {held}")


# The commands that start programs, ask the user and show windows, each
# answered from outside as a user would.

def script_path(path):
    """A Linux path as a script writes it: its Windows name with every
    backslash doubled, since a backslash starts an escape."""
    return windows_path(path).replace("\\", "\\\\")


def fresh_log(desktop, name):
    path = os.path.join(desktop.work_dir, name)
    if os.path.exists(path):
        os.remove(path)
    return path


def read_log(path):
    """What the script appended to a log, with LF line ends."""
    if not os.path.exists(path):
        return ""
    with open(path, "rb") as f:
        return f.read().decode("latin-1").replace("\r\n", "\n")


def wait_for_log(path, expected, timeout=15):
    deadline = time.time() + timeout
    while read_log(path) != expected and time.time() < deadline:
        time.sleep(0.1)
    got = read_log(path)
    check(got == expected, f"the log holds {got!r}, expected {expected!r}")


def wait_visible(desktop, window, visible, timeout=10):
    deadline = time.time() + timeout
    while time.time() < deadline:
        now = next((w for w in desktop.windows() if w.handle == window.handle), None)
        if (now is not None and now.visible) == visible:
            return
        time.sleep(0.1)
    raise CaseFailed(f"{window} did not become {'visible' if visible else 'hidden'}")


def window_size(desktop, window):
    rc, out = desktop.wintool("rect", window.handle)
    check(rc == 0 and len(out.split()) == 4, f"no rectangle for {window}")
    left, top, right, bottom = (int(v) for v in out.split())
    return left, top, right - left, bottom - top


def close_and_wait(desktop, window):
    desktop.post(window, WM_CLOSE)
    rc, _ = desktop.wintool("gone", window.handle, "--timeout", "10000", timeout=40)
    check(rc == 0, f"{window} stayed after a close request")


def case_run_starts_programs_as_asked_and_goes_on(desktop):
    folder = os.path.join(desktop.work_dir, "run here")
    os.makedirs(folder, exist_ok=True)
    log = fresh_log(desktop, "run.log")
    hangtool = script_path(desktop.program("hangtool.exe"))
    # The show option, and what the window of the started program looks like.
    runs = [("max", "Run Max", "maximised"), ("HIDE", "Run Hidden", "hidden"),
            ("mini", "Run Mini", "normal")]
    lines = [f'Run, "{hangtool}" window "{title}" 60, {script_path(folder)}, {option}'
             for option, title, _ in runs]
    lines += [f"FileAppend, went on\\n, {script_path(log)}", "Exit, 4"]
    process = desktop.start_program(desktop.compile("\n".join(lines) + "\n", "run"))
    # Run does not wait: the script ends while the programs still run.
    code = wait_exit(process)
    check(code == 4, f"exit code {code}, expected 4")
    check(read_log(log) == "went on\n", f"the log holds {read_log(log)!r}")
    faults = []
    for option, title, look in runs:
        window = desktop.wait_window(title=title)
        texts = [c.text for c in desktop.wait_children(window, "static")]
        if texts != [windows_path(folder)]:
            faults.append(f"{title}: started in {texts}, expected {windows_path(folder)!r}")
        _, _, width, height = window_size(desktop, window)
        seen = ("hidden" if not window.visible else
                "maximised" if width > 600 and height > 400 else "normal")
        if seen != look:
            faults.append(f"{title} ({option}) is {seen} ({width}x{height}), expected {look}")
        close_and_wait(desktop, window)
    check(not faults, "; ".join(faults))

    # A program that cannot be found stops the script with the error box.
    process = desktop.start_program(desktop.compile(
        "Run, parvel-no-such-program.exe\nExit, 4\n", "runmissing", no_check=True))
    box = desktop.wait_window(title="Parvel Error", class_name="#32770")
    text = box_text(desktop, box)
    check("Error: Unable to run program." in text, f"box text was {text!r}")
    desktop.press(box, "OK")
    code = wait_exit(process)
    check(code == 2, f"exit code {code}, expected 2")


def case_runwait_holds_the_script_until_the_child_ends(desktop):
    log = fresh_log(desktop, "runwait.log")
    lines = []
    for exit_code in (42, 259, -3):  # 259 is also the status of a running program
        child = desktop.compile(f"Sleep, 700\nFileAppend, child ends\\n, {script_path(log)}\n"
                                f"Exit, {exit_code}\n", f"child{exit_code}")
        lines += [f'RunWait, "{script_path(child)}"',
                  f"FileAppend, parent sees %ERRORLEVEL%\\n, {script_path(log)}"]
    lines.append("Exit, 6")
    process = desktop.start_program(desktop.compile("\n".join(lines) + "\n", "runwait"))
    code = wait_exit(process, timeout=40)
    check(code == 6, f"exit code {code}, expected 6")
    expected = "".join(f"child ends\nparent sees {c}\n" for c in (42, 259, -3))
    check(read_log(log) == expected, f"the log holds {read_log(log)!r}, expected {expected!r}")


EM_GETPASSWORDCHAR = 0x00D2
VK_RETURN, VK_ESCAPE = 0x0D, 0x1B


def case_inputbox_takes_what_is_typed_into_it(desktop):
    log = fresh_log(desktop, "inputbox.log")
    script = (f"InputBox, answer, Parvel question, Your name please:\n"
              f"FileAppend, [%answer%]\\n, {script_path(log)}\n"
              f"InputBox, secret, Parvel secret, Password:, hide\n"
              f"FileAppend, [%secret%]\\n, {script_path(log)}\n"
              "Sleep, 100000\n")
    process, main = start_compiled(desktop, script, "inputbox")
    box = desktop.wait_window(title="Parvel question", class_name="#32770")
    check(box_text(desktop, box) == "Your name please:", f"prompt {box_text(desktop, box)!r}")
    # Typed with the keyboard; Escape does not close the box, Enter is OK.
    typed = "Ada, 100% sure"
    rc, _ = desktop.wintool("type", box.handle, typed)
    check(rc == 0, "could not type into the input box")
    rc, _ = desktop.wintool("key", box.handle, str(VK_ESCAPE))
    check(rc == 0, "could not press Escape")
    time.sleep(0.3)
    check(desktop.find(title="Parvel question") is not None, "Escape closed the input box")
    rc, _ = desktop.wintool("key", box.handle, str(VK_RETURN))
    wait_for_log(log, f"[{typed}]\n")

    box = desktop.wait_window(title="Parvel secret", class_name="#32770")
    edits = desktop.wait_children(box, "edit")
    hidden_by = desktop.send(edits[0], EM_GETPASSWORDCHAR)
    check(hidden_by == str(ord("*")), f"the edit field shows {hidden_by!r} for every character")
    rc, _ = desktop.wintool("type", box.handle, "hunter2")
    desktop.press(box, "OK")
    wait_for_log(log, f"[{typed}]\n[hunter2]\n")
    # The main window was hidden before the boxes and is so again.
    main_now = desktop.find(class_name="Parvel")
    check(main_now is not None and not main_now.visible, "the main window stayed visible")
    end_by_tray_exit(desktop, process, main)


def case_msgbox_replies_reach_ifmsgbox(desktop):
    log = fresh_log(desktop, "msgbox.log")
    # style, text (commas are its own: it is the last parameter), button, word
    boxes = [(4, "Save changes, then exit?", "No", "NO"),
             (3, "Keep the file?", "Cancel", "CANCEL"),
             (2, "The disk is not ready.", "Retry", "RETRY"),
             (2, "Still not ready.", "Ignore", "IGNORE"),
             (0, "All done, thanks", "OK", "OK"),
             (4, "Really?", "Yes", "YES")]
    words = ["YES", "NO", "CANCEL", "ABORT", "RETRY", "IGNORE", "OK"]
    lines = []
    for number, (style, text, _, _) in enumerate(boxes):
        lines.append(f"MsgBox, {style}, Parvel box {number}, {text}")
        lines += [f"IfMsgBox, {w}, FileAppend, {number} {w}\\n, {script_path(log)}" for w in words]
    lines.append("Exit, 5")
    process = desktop.start_program(desktop.compile("\n".join(lines) + "\n", "msgbox"))
    expected = ""
    for number, (style, text, button, word) in enumerate(boxes):
        box = desktop.wait_window(title=f"Parvel box {number}", class_name="#32770")
        check(box_text(desktop, box) == text, f"box {number} shows {box_text(desktop, box)!r}")
        desktop.press(box, button)
        expected += f"{number} {word}\n"
        wait_for_log(log, expected)
    code = wait_exit(process)
    check(code == 5, f"exit code {code}, expected 5")


def case_splash_text_shows_centred_and_goes(desktop):
    script = ("SplashTextOn, 300, 120, Parvel splash, Installing\\, one moment...\n"
              "WinWait, Splash Seen, , 30\n"
              "SplashTextOff\n"
              "WinWaitClose, Splash Seen, , 30\n"
              "Exit, 3\n")
    process = desktop.start_program(desktop.compile(script, "splash"))
    splash = desktop.wait_window(class_name="Parvel - Splash")
    wait_visible(desktop, splash, True)
    check(desktop.find(class_name="Parvel - Splash").text == "Parvel splash",
          "the splash window has another title")
    rc, out = desktop.wintool("screen")
    screen_width, screen_height = (int(v) for v in out.split())
    left, top, width, height = window_size(desktop, splash)
    check((width, height) == (300, 120), f"the splash window is {width}x{height}")
    check((left, top) == ((screen_width - 300) // 2, (screen_height - 120) // 2),
          f"the splash window is at {left},{top} on a {screen_width}x{screen_height} screen")
    time.sleep(0.3)
    rc, out = desktop.wintool("ink", splash.handle)
    check(rc == 0 and int(out) > 20, f"no text painted in the splash window ({out.strip()})")

    seen = desktop.start_program("hangtool.exe", ["window", "Splash Seen", "60"])
    wait_visible(desktop, splash, False)
    close_and_wait(desktop, desktop.wait_window(title="Splash Seen"))
    wait_exit(seen)
    code = wait_exit(process)
    check(code == 3, f"exit code {code}, expected 3")


def start_watched(desktop, name, raw_args):
    """Starts a program through 'wintool run', which tells its Windows exit
    code (wine's own exit status does not when the program was ended by
    another one); returns a function that waits for that code."""
    out = tempfile.TemporaryFile()
    process = subprocess.Popen(["wine", desktop.program("wintool.exe"), "run", "--timeout", "90000",
                                "--hex", windows_path(desktop.program(name)),
                                raw_args.encode("latin-1").hex()],
                               env=desktop.env, stdout=out, stderr=subprocess.DEVNULL)
    desktop.started.append(process)

    def exit_code(timeout=20):
        wait_exit(process, timeout)
        out.seek(0)
        words = out.read().split()
        out.close()
        return int(words[0]) if words else None
    return exit_code


def case_winkill_ends_what_holds_out_and_closes_what_listens(desktop):
    stubborn = start_watched(desktop, "hangtool.exe", 'stubborn "Stubborn Window" 60')
    polite = start_watched(desktop, "hangtool.exe", 'window "Polite Window" 60')
    desktop.wait_window(title="Stubborn Window")
    desktop.wait_window(title="Polite Window")
    log = fresh_log(desktop, "winkill.log")
    target = script_path(log)
    script = ("SetWinDelay, 0\n"
              "WinClose, Stubborn Window\nSleep, 1000\n"
              f"IfWinExist, Stubborn Window, , FileAppend, held out\\n, {target}\n"
              "WinKill, Stubborn Window\nSleep, 1000\n"
              f"IfWinNotExist, Stubborn Window, , FileAppend, killed\\n, {target}\n"
              "WinKill, Polite Window\nSleep, 1000\n"
              f"IfWinNotExist, Polite Window, , FileAppend, closed\\n, {target}\n"
              "Exit, 9\n")
    process = desktop.start_program(desktop.compile(script, "winkill"))
    code = wait_exit(process, timeout=30)
    check(code == 9, f"exit code {code}, expected 9")
    check(read_log(log) == "held out\nkilled\nclosed\n", f"the log holds {read_log(log)!r}")
    # The stubborn program was ended by the system (code 1); the polite one
    # ended by itself once its window closed (code 5).
    code = stubborn()
    check(code == 1, f"the stubborn program ended with {code}, not by force")
    code = polite()
    check(code == 5, f"the polite program ended with {code}, not by itself")


def case_file_select_file_gives_the_chosen_path(desktop):
    folder = os.path.join(desktop.work_dir, "pick")
    os.makedirs(folder, exist_ok=True)
    chosen = os.path.join(folder, "chosen.txt")
    with open(chosen, "w") as f:
        f.write("x")
    for stale in (os.path.join(folder, "relative.txt"),
                  os.path.join(desktop.work_dir, "relative.txt")):
        if os.path.exists(stale):
            os.remove(stale)
    log = fresh_log(desktop, "fileselect.log")
    script = (f"FileSelectFile, picked, 1, {script_path(folder)}\n"
              f"FileAppend, [%picked%] %ERRORLEVEL%\\n, {script_path(log)}\n"
              "FileAppend, here, relative.txt\n"
              f"FileSelectFile, picked, 1, {script_path(folder)}\n"
              f"FileAppend, [%picked%] %ERRORLEVEL%\\n, {script_path(log)}\n"
              "Exit, 7\n")
    process = desktop.start_program(desktop.compile(script, "fileselect"), cwd=desktop.work_dir)
    dialog = desktop.wait_window(title="Select File", class_name="#32770")
    rc, _ = desktop.wintool("type", dialog.handle, "chosen.txt")
    check(rc == 0, "could not type into the dialog")
    desktop.press(dialog, "Open")
    wait_for_log(log, f"[{windows_path(chosen)}] 0\n")
    dialog = desktop.wait_window(title="Select File", class_name="#32770")
    desktop.press(dialog, "Cancel")
    code = wait_exit(process)
    check(code == 7, f"exit code {code}, expected 7")
    # Cancelled, the variable keeps the path chosen before.
    check(read_log(log) == f"[{windows_path(chosen)}] 0\n[{windows_path(chosen)}] 1\n",
          f"the log holds {read_log(log)!r}")
    # The dialog made the chosen file's directory the current one.
    check(os.path.exists(os.path.join(folder, "relative.txt")),
          "a relative path after the dialog did not lead to the chosen file's directory")


def case_parvel_sim_predicts_the_compiled_program(desktop):
    """The same script file, compiled and run under Wine, and dry-run by the
    native parvel-sim: the same exit code and the same bytes written (UTF-8
    text stored in the code page, names matched without regard to case, a
    device name, the box texts)."""
    sim = os.path.join(os.path.dirname(desktop.build_dir), "native", "tools", "parvel_sim",
                       "parvel-sim")
    check(os.access(sim, os.X_OK), f"no native parvel-sim at {sim} (build the native preset first)")
    folder = os.path.join(desktop.work_dir, "sim-compare")
    shutil.rmtree(folder, ignore_errors=True)
    script = ("FileAppend, M\u00fcller 5 \u20ac\\n, out.txt\n"
              "FileAppend, second\\n, OUT.TXT\n"
              "FileReadLine, first, Out.Txt, 1\n"
              "FileAppend, [%first%] %ERRORLEVEL%\\n, out.txt\n"
              "FileAppend, lost, NUL\n"
              "IfExist, OUT.txt, FileAppend, found\\n, out.txt\n"
              "Exit, 300\n").encode("utf-8").decode("latin-1")
    program = desktop.compile(script, "compare", folder=folder)
    code = desktop.run(program, cwd=folder)
    with open(os.path.join(folder, "out.txt"), "rb") as f:
        written = f.read()
    sandboxes = os.path.join(folder, "sandboxes")
    os.makedirs(sandboxes)
    result = subprocess.run([sim, os.path.join(folder, "compare.aut"), "--json", "--keep"],
                            capture_output=True, env=dict(os.environ, TMPDIR=sandboxes),
                            timeout=60)
    events = [json.loads(l) for l in result.stdout.decode("utf-8").splitlines()]
    end = next(e for e in events if e["event"] == "end")
    kept = next(e["text"] for e in events if e["event"] == "note" and "kept" in e["text"])
    with open(os.path.join(kept.split(": ", 1)[1], "c", "script", "out.txt"), "rb") as f:
        predicted = f.read()
    check(code == 300, f"the program's exit code {code}, expected 300")
    check(end["exit_code"] == code and result.returncode == 125,
          f"parvel-sim: exit code {end['exit_code']} (exits {result.returncode}), program {code}")
    check(written == b"M\xfcller 5 \x80\r\nsecond\r\n[M\xfcller 5 \x80] 0\r\nfound\r\n",
          f"the program wrote {written!r}")
    check(predicted == written, f"parvel-sim wrote {predicted!r}, the program {written!r}")


# Walking files and lines, processes and the clipboard wait.

def case_filefind_and_filemove_rename_500_files(desktop):
    folder = os.path.join(desktop.work_dir, "rename500")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for i in range(500):
        with open(os.path.join(folder, f"file{i:03}.txt"), "wb") as f:
            f.write(str(i).encode())
    with open(os.path.join(folder, "keep.log"), "wb") as f:
        f.write(b"kept")
    log = fresh_log(desktop, "rename500.log")
    here = script_path(folder)
    script = f"""SetBatchLines, 200
SetEnv, n, 1
Repeat, 0
FileFind, name, {here}\\\\*.txt, %n%
IfEqual, ERRORLEVEL, 1, Goto, done
FileMove, {here}\\\\%name%, {here}\\\\*.bak
IfEqual, ERRORLEVEL, 1, FileAppend, failed %name%\\n, {script_path(log)}
EnvAdd, n, 1
EndRepeat
done:
EnvSub, n, 1
FileAppend, moved %n%\\n, {script_path(log)}
Exit, 4
"""
    started = time.time()
    code = desktop.run(desktop.compile(script, "rename500"), timeout_ms=60000)
    took = time.time() - started
    check(code == 4, f"exit code {code}, expected 4")
    check(read_log(log) == "moved 500\n", f"the log holds {read_log(log)!r}")
    names = sorted(os.listdir(folder))
    expected = sorted([f"file{i:03}.bak" for i in range(500)] + ["keep.log"])
    check(names == expected, f"the folder holds {len(names)} names, "
          f"{[n for n in names if n not in expected][:5]} unexpected")
    with open(os.path.join(folder, "file321.bak"), "rb") as f:
        check(f.read() == b"321", "file321.bak lost its content")
    print(f"  500 files renamed in {took:.1f} s", flush=True)


def case_filereadline_walks_10000_lines(desktop):
    source = os.path.join(desktop.work_dir, "lines10000.txt")
    with open(source, "wb") as f:
        f.write(b"".join(b"line %05d of the file\r\n" % i for i in range(1, 10001)))
    log = fresh_log(desktop, "lines10000.log")
    script = f"""SetBatchLines, 1000
SetEnv, n, 1
SetEnv, total, 0
Repeat, 0
FileReadLine, line, {script_path(source)}, %n%
IfEqual, ERRORLEVEL, 1, Goto, done
StringLen, length, line
EnvAdd, total, %length%
SetEnv, last, %line%
EnvAdd, n, 1
EndRepeat
done:
EnvSub, n, 1
FileAppend, %n% %total% %last%\\n, {script_path(log)}
Exit, 4
"""
    started = time.time()
    code = desktop.run(desktop.compile(script, "lines10000"), timeout_ms=60000)
    took = time.time() - started
    check(code == 4, f"exit code {code}, expected 4")
    expected = f"10000 {10000 * len('line 00001 of the file')} line 10000 of the file\n"
    check(read_log(log) == expected, f"the log holds {read_log(log)!r}, expected {expected!r}")
    print(f"  10,000 lines walked in {took:.1f} s", flush=True)


def case_a_process_is_started_found_waited_for_and_closed(desktop):
    check(desktop.find(title=NOTEPAD) is None, "a notepad runs already")
    log = fresh_log(desktop, "process.log")
    out = script_path(log)
    script = f"""ProcessExist, notepad.exe
FileAppend, before %ERRORLEVEL%\\n, {out}
Run, notepad.exe
ProcessWait, Notepad, 10
FileAppend, waited %ERRORLEVEL%\\n, {out}
ProcessExist, NOTEPAD.EXE
SetEnv, pid, %ERRORLEVEL%
FileAppend, pid %pid%\\n, {out}
WinWait, Untitled - Notepad, , 10
Sleep, 1000
ProcessWaitClose, %pid%, 1
FileAppend, still %ERRORLEVEL%\\n, {out}
ProcessClose, notepad
SetEnv, closed, %ERRORLEVEL%
ProcessWaitClose, notepad.exe, 10
FileAppend, closed %closed% gone %ERRORLEVEL%\\n, {out}
ProcessExist, %pid%
FileAppend, after %ERRORLEVEL%\\n, {out}
Exit, 4
"""
    process = desktop.start_program(desktop.compile(script, "process"))
    window = desktop.wait_window(title=NOTEPAD, class_name="Notepad")
    wait_for_line_in_log(log, "pid ")
    pid = int(read_log(log).split("pid ")[1].split()[0])
    check(pid == window.pid, f"ProcessExist gave {pid}, notepad's window belongs to {window.pid}")
    code = wait_exit(process, timeout=40)
    check(code == 4, f"exit code {code}, expected 4")
    expected = (f"before 0\nwaited 0\npid {pid}\nstill 1\nclosed {pid} gone 0\nafter 0\n")
    check(read_log(log) == expected, f"the log holds {read_log(log)!r}, expected {expected!r}")
    check(desktop.find(title=NOTEPAD) is None, "notepad's window is still there")


def case_clipwait_sees_a_copy_made_in_notepad(desktop):
    log = fresh_log(desktop, "clipwait.log")
    out = script_path(log)
    script = f"""SetEnv, clipboard,
ClipWait, 1
FileAppend, nothing %ERRORLEVEL%\\n, {out}
Run, notepad.exe
WinWait, Untitled - Notepad, , 10
WinActivate, Untitled - Notepad
WinWaitActive, Untitled - Notepad, , 10
Send, copied in notepad
Send, ^a
Send, ^c
ClipWait, 5
FileAppend, copy %ERRORLEVEL% %clipboard%\\n, {out}
ProcessClose, notepad.exe
Exit, 4
"""
    desktop.set_clipboard("old text")
    code = desktop.run(desktop.compile(script, "clipwait"), timeout_ms=40000)
    check(code == 4, f"exit code {code}, expected 4")
    expected = "nothing 1\ncopy 0 copied in notepad\n"
    check(read_log(log) == expected, f"the log holds {read_log(log)!r}, expected {expected!r}")
    check(desktop.find(title=NOTEPAD) is None, "notepad is still there")


def case_a_file_cmd_wrote_is_measured_stamped_and_split(desktop):
    """cmd writes a file; the script reads its size, attributes and time,
    sets the time and splits the line it reads back."""
    target = fresh_log(desktop, "cmd-made.txt")
    log = fresh_log(desktop, "file-info.log")
    out = script_path(log)
    script = f"""RunWait, cmd.exe /c echo alpha beta gamma> {script_path(target)}
FileGetSize, size, {script_path(target)}
FileGetAttrib, attrib, {script_path(target)}
FileSetTime, 20200102030405, {script_path(target)}
SetEnv, stamped, %ERRORLEVEL%
FileGetTime, stamp, {script_path(target)}
FileReadLine, line, {script_path(target)}, 1
StringGetField, second, line, 2,
FileAppend, %size%|%attrib%|%stamped% %stamp%|%second%\\n, {out}
FileGetSize, missing, {script_path(target)}.none
FileAppend, missing %ERRORLEVEL%\\n, {out}
Exit, 4
"""
    code = desktop.run(desktop.compile(script, "fileinfo"), timeout_ms=30000)
    check(code == 4, f"exit code {code}, expected 4")
    check(os.path.exists(target), "cmd wrote no file")
    size, attrib, stamped, second = read_log(log).split("\n")[0].split("|")
    check(size == str(os.path.getsize(target)), f"FileGetSize gave {size!r}, "
          f"the file has {os.path.getsize(target)} bytes")
    check(attrib != "" and "D" not in attrib and set(attrib) <= set("RASHNDOCT"),
          f"FileGetAttrib gave {attrib!r}")
    check(stamped == "0 20200102030405", f"FileSetTime then FileGetTime gave {stamped!r}")
    written = time.localtime(os.path.getmtime(target))[:6]
    check(written == (2020, 1, 2, 3, 4, 5), f"the file's write time is {written}")
    check(second == "beta", f"StringGetField gave {second!r}")
    check("missing 1\n" in read_log(log), f"the log holds {read_log(log)!r}")


def wait_for_line_in_log(path, text, timeout=20):
    deadline = time.time() + timeout
    while text not in read_log(path) and time.time() < deadline:
        time.sleep(0.1)
    check(text in read_log(path), f"the log never held {text!r}: {read_log(path)!r}")


def run_cases(namespace, desktop, label, only=None):
    """Runs every function named case_* of `namespace` (a module's globals)
    against `desktop`, or those whose name holds `only`; prints PASS or FAIL
    for each and a count under `label`. Returns the exit code: 0 when all
    passed and at least one ran."""
    cases = [(name[5:], fn) for name, fn in sorted(namespace.items()) if name.startswith("case_")]
    if only:
        cases = [c for c in cases if only in c[0]]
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
    print(f"{label}: {passed} passed, {failed} failed")
    return 0 if failed == 0 and passed > 0 else 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--runtime-budget", type=int, default=0)
    parser.add_argument("--only")
    args = parser.parse_args()
    ensure_display()
    desktop = Desktop(args.build_dir)
    desktop.runtime_budget = args.runtime_budget
    return run_cases(globals(), desktop, "e2e", args.only)


if __name__ == "__main__":
    sys.exit(main())
