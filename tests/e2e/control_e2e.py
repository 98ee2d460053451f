#!/usr/bin/env python3
"""End-to-end cases of the control commands under Wine: a compiled script
reads and replaces notepad's text and saves it through notepad's own Save
dialog, types into an inactive notepad, presses a message box's button,
chooses an item in winecfg's combo box (and cancels) and in regedit's
tree (from the 64-bit runtime; the 32-bit one gets 1), gets ERRORLEVEL 2
from a window that stopped answering within the limit, and tells look-alike
windows apart by class, program and id, acting on a 32-bit and a 64-bit
test window program (tests/e2e/programs/control_target.cpp, built here with
both compilers) from the runtime of this build.

Usage: control_e2e.py --build-dir BUILD [--only NAME]

Shares the display, the Wine prefix and the helpers of run_e2e.py; ends
with a line 'control e2e: N passed, N failed'.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_e2e import (CaseFailed, Desktop, check, ensure_display, fresh_log, poll,  # noqa: E402
                     read_log, run_cases, script_path, wait_exit, windows_path)

HERE = os.path.dirname(os.path.abspath(__file__))
NOTEPAD = "Untitled - Notepad"
COMPILERS = {32: "i686-w64-mingw32-g++", 64: "x86_64-w64-mingw32-g++"}


def target_program(desktop, bits):
    """The test window program of `bits` bits, built once into e2e-work."""
    path = os.path.join(desktop.work_dir, f"control_target{bits}.exe")
    source = os.path.join(HERE, "programs", "control_target.cpp")
    if not os.path.exists(path) or os.path.getmtime(path) < os.path.getmtime(source):
        compiler = shutil.which(COMPILERS[bits])
        check(compiler, f"{COMPILERS[bits]} is not installed")
        result = subprocess.run([compiler, "-O1", "-o", path, source, "-mwindows", "-static", "-s",
                                 "-lshell32", "-lcomctl32"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                timeout=120)
        check(result.returncode == 0, f"control_target{bits} does not build: {result.stdout!r}")
    return path


def runtime_bits(desktop):
    """32 or 64: the bitness of this build's runtime, from its PE header."""
    with open(desktop.program("parvel.exe"), "rb") as f:
        head = f.read(4096)
    offset = int.from_bytes(head[0x3C:0x40], "little")
    return 64 if head[offset + 4:offset + 6] == b"\x64\x86" else 32


def start_target(desktop, bits, class_name, title):
    desktop.start_program(target_program(desktop, bits), [class_name, title])
    window = desktop.wait_window(title=title, class_name=class_name)
    desktop.wait_children(window, "button")
    return window


def start_notepad(desktop):
    notepad = subprocess.Popen(["wine", "notepad"], env=desktop.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    desktop.started.append(notepad)
    window = desktop.wait_window(title=NOTEPAD, class_name="Notepad")
    desktop.wait_children(window, "edit")
    return notepad, window


def child_text(desktop, window, control_id):
    for child in desktop.children(window):
        if child.control_id == control_id:
            return child.text
    raise CaseFailed(f"no control {control_id} in {window}")


def run_script(desktop, script, name, timeout=40):
    program = desktop.compile(script, name)
    started = time.time()
    code = wait_exit(desktop.start_program(program), timeout=timeout)
    return code, time.time() - started


def case_notepad_text_is_typed_read_replaced_and_saved(desktop):
    # Notepad stays behind another window all along: ControlSend types into
    # it inactive; ControlSetText replaces its text; notepad's own Save As
    # dialog, filled in and pressed by the script, writes the file.
    log = fresh_log(desktop, "notepad-controls.log")
    saved = os.path.join(desktop.work_dir, "controls-saved.txt")
    if os.path.exists(saved):
        os.remove(saved)
    notepad, window = start_notepad(desktop)
    front = start_target(desktop, 32, "FrontWindow", "In front")
    rc, _ = desktop.wintool("focus", front.handle)
    check(rc == 0, "the front window could not be made the foreground window")
    script = f"""SetKeyDelay, 0
ControlSend, {NOTEPAD}, , Edit1, Hello{{SHIFTDOWN}}w{{SHIFTUP}}orld{{Enter}}
WinGetActiveTitle, active
ControlGetText, typed, {NOTEPAD}, , Edit1
FileAppend, send %ERRORLEVEL% %active%|%typed%|\\n, {script_path(log)}
ControlSetText, {NOTEPAD}, , Edit1, Replaced, by ControlSetText
ControlGetText, now, {NOTEPAD}, , Edit1
FileAppend, set %ERRORLEVEL% %now%\\n, {script_path(log)}
ControlFocus, {NOTEPAD}, , Edit1
SetEnv, focused, %ERRORLEVEL%
ControlFocus, {NOTEPAD}, , Edit9
FileAppend, focus %focused% %ERRORLEVEL%\\n, {script_path(log)}
WinActivate, {NOTEPAD}
Send, ^s
WinWait, Save, , 10
IfEqual, ERRORLEVEL, 1, Exit, 9
ControlSetText, Save, , Edit1, {script_path(saved)}
ControlClick, Save, , Button:Save
FileAppend, save %ERRORLEVEL%\\n, {script_path(log)}
WinWait, controls-saved, , 10
Exit, %ERRORLEVEL%
"""
    code, _ = run_script(desktop, script, "notepad_controls")
    got = read_log(log)
    # (FileAppend writes a line feed as CR LF: the typed CR LF reads CR CR LF.)
    check(got.startswith("send 0 In front|HelloWorld\r\n|\n"), f"the log holds {got!r}")
    check("set 0 Replaced, by ControlSetText\n" in got, f"the log holds {got!r}")
    check("focus 0 1\n" in got, f"ControlFocus: the log holds {got!r}")
    if code != 0:
        dialogs = [w for w in desktop.windows() if w.class_name == "#32770"]
        shown = {repr(d): desktop.children(d) for d in dialogs}
        raise CaseFailed(f"exit code {code} (9: no Save dialog; 1: notepad kept its title); "
                         f"log {got!r}; dialogs {shown}")
    check(poll(lambda: os.path.exists(saved), 5), "notepad wrote no file")
    with open(saved, "rb") as f:
        data = f.read().decode("latin-1")
    check(data.rstrip("\r\n") == "Replaced, by ControlSetText", f"notepad saved {data!r}")
    notepad.kill()
    notepad.wait()


def case_control_click_presses_a_message_box_button(desktop):
    asker = desktop.compile("MsgBox, 4, Parvel question, Go on?\nIfMsgBox, NO, Exit, 5\n"
                            "Exit, 6\n", "asker")
    process = desktop.start_program(asker)
    desktop.wait_window(title="Parvel question", class_name="#32770")
    code, _ = run_script(desktop, "ControlWait, Parvel question, , Button:No, 10\n"
                                  "ControlClick, Parvel question, , Button:No\n"
                                  "Exit, %ERRORLEVEL%\n", "presser")
    check(code == 0, f"the pressing script ended with {code}")
    answer = wait_exit(process)
    check(answer == 5, f"the box was answered {answer} (5: No, 6: Yes)")


def case_winecfg_combo_item_is_chosen_and_read_back_then_cancelled(desktop):
    log = fresh_log(desktop, "winecfg.log")
    winecfg = subprocess.Popen(["wine", "winecfg"], env=desktop.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    desktop.started.append(winecfg)
    window = desktop.wait_window(title="Wine configuration")
    desktop.wait_children(window, "combobox")
    script = f"""ControlGetText, before, Wine configuration, , ComboBox1
ControlGetList, items, Wine configuration, , ComboBox1
IfInString, items, Windows 8.1, SetEnv, listed, yes
ControlChoose, Wine configuration, , ComboBox1, Windows 8.1
SetEnv, chose, %ERRORLEVEL%
ControlGetText, after, Wine configuration, , ComboBox1
FileAppend, %before%|%listed%|%chose%|%after%|%items%\\n, {script_path(log)}
ControlClick, Wine configuration, , Button:Cancel
WinWaitClose, Wine configuration, , 10
Exit, %ERRORLEVEL%
"""
    code, _ = run_script(desktop, script, "winecfg_choose")
    got = read_log(log)
    before = got.split("|")[0]
    check(before.startswith("Windows") and before != "Windows 8.1", f"the log holds {got!r}")
    check(got.endswith("Windows XP\n"), f"the whole list: {got!r}")
    check("|yes|0|Windows 8.1|" in got, f"the log holds {got!r}")
    check(code == 0, f"winecfg did not close on Cancel (exit code {code})")
    wait_exit(winecfg, timeout=10)


def case_regedit_tree_items_are_read_and_chosen_by_a_64_bit_script(desktop):
    # Wine's regedit is a 64-bit program: its tree view's texts are read by
    # the 64-bit runtime, and the 32-bit one gets ERRORLEVEL 1 (docs/reference.md).
    log = fresh_log(desktop, "regedit.log")
    regedit = subprocess.Popen(["wine", "regedit"], env=desktop.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    desktop.started.append(regedit)
    window = desktop.wait_window(title="Registry Editor")
    desktop.wait_children(window, "systreeview32")
    script = f"""ControlGetList, keys, Registry Editor, , SysTreeView321
SetEnv, listed, %ERRORLEVEL%
IfInString, keys, HKEY_CURRENT_USER, SetEnv, found, yes
ControlChoose, Registry Editor, , SysTreeView321, HKEY_CURRENT_USER
SetEnv, chose, %ERRORLEVEL%
Sleep, 300
ControlGetText, status, Registry Editor, , msctls_statusbar321
FileAppend, %listed%|%found%|%chose%|%status%\\n, {script_path(log)}
"""
    code, _ = run_script(desktop, script, "regedit_tree")
    got = read_log(log)
    if runtime_bits(desktop) == 64:
        check(got.startswith("0|yes|0|") and got.rstrip("\n").endswith("HKEY_CURRENT_USER"),
              f"the log holds {got!r}")
    else:
        check(got.startswith("1||1|"), f"the log holds {got!r}")
    regedit.kill()
    regedit.wait()


def case_a_window_that_stopped_answering_gives_2_within_the_limit(desktop):
    log = fresh_log(desktop, "hung-controls.log")
    hung = desktop.start_program("hangtool.exe", ["hang", "Hung Controls", "60"])
    desktop.wait_window(title="Hung Controls")
    time.sleep(1.5)  # past the second in which it still answers
    lines = ["ControlGetText, t, Hung Controls, , Static1",
             "ControlSetText, Hung Controls, , Static1, x",
             "WinGetText, all, Hung Controls",
             "ControlGetText, t, Hung Controls, , Static:Hung text"]
    script = "".join(f"{line}\nFileAppend, %ERRORLEVEL%, {script_path(log)}\n" for line in lines)
    code, seconds = run_script(desktop, script + "Exit, 3\n", "hung_controls", timeout=30)
    check(code == 3, f"exit code {code}")
    check(read_log(log) == "2222", f"ERRORLEVELs {read_log(log)!r}, expected 2222")
    # Four commands of at most 2 s each, with the program's start and end.
    check(seconds < 4 * 2 + 6, f"the script took {seconds:.1f} s")
    hung.kill()


def case_look_alikes_are_told_apart_across_32_and_64_bits(desktop):
    # Two windows of one title: a 32-bit and a 64-bit program, of two
    # classes. The script finds each by class, by program and by id, and
    # reads and acts on each one's controls.
    log = fresh_log(desktop, "lookalike-controls.log")
    first = start_target(desktop, 32, "TargetA", "Twin")
    second = start_target(desktop, 64, "TargetB", "Twin")
    script = f"""SetTitleForms, On
ControlSetText, class:TargetA Twin, , Edit1, by class
ControlSetText, program:control_target64.exe, , #100, by program
WinGetId, id, program:control_target32.exe
WinGetClass, c, id:%id%
WinGetProgram, p, class:TargetB
ControlCheck, program:control_target64.exe, , Button:Remember me, On
ControlChoose, class:TargetA, , ListBox1, Banana split
ControlGetList, fruits, class:TargetB, , ComboBox1
StringReplace, fruits, fruits, \\r\\n, /
ControlChoose, class:TargetB, , ComboBox1, 3
ControlGetText, fruit, class:TargetB, , ComboBox1
ControlGetPos, x, y, w, h, class:TargetA, , Edit1
WinGetPos, wx, wy, ww, wh, class:TargetA
WinGetText, all, class:TargetB
IfInString, all, Remember me, SetEnv, seen, yes
FileAppend, %c%|%p%|%fruits%|%fruit%|%x% %w%|%ww%|%seen%\\n, {script_path(log)}
ControlClick, id:%id%, , Button:Apply
ControlClick, class:TargetB, , Edit9
FileAppend, %ERRORLEVEL%\\n, {script_path(log)}
ControlGetList, view32, program:control_target32.exe, , SysListView321
SetEnv, level32, %ERRORLEVEL%
ControlGetList, view64, program:control_target64.exe, , SysListView321
FileAppend, %level32% %view32%|%ERRORLEVEL% %view64%\\n, {script_path(log)}
ControlClick, class:TargetB, , Button:Apply
WinWait, Applied: by program, , 5
Exit, %ERRORLEVEL%
"""
    code, _ = run_script(desktop, script, "lookalike_controls")
    got = read_log(log)
    # (StringReplace replaces the first line break; FileAppend writes CR CR LF for the other.)
    check(got.startswith("TargetA|control_target64.exe|Apple/Banana split\r\nCherry|Cherry|"),
          f"the log holds {got!r}")
    x, width = (int(v) for v in got.split("|")[4].split())
    check(10 <= x <= 20 and width == 240, f"ControlGetPos gave x {x}, width {width}")
    check("|yes\n1\n" in got, f"the log holds {got!r}")
    # A list view is read by a program of its own bitness only.
    views = got.split("\n1\n", 1)[1].rstrip("\n")
    items = "Apple\r\nBanana split\r\nCherry"
    expected = f"0 {items}|1 " if runtime_bits(desktop) == 32 else f"1 |0 {items}"
    check(views == expected, f"the list views read {views!r}, expected {expected!r}")
    check(code == 0, f"the 64-bit window was not applied (exit code {code}); log {got!r}")
    check(child_text(desktop, first, 100) == "by class", "the 32-bit edit field")
    check(poll(lambda: desktop.find(title="Applied: by class"), 5),
          "the 32-bit window was not applied through its id")
    rc, state = desktop.wintool("send", second.handle, "0", "0", "0")  # still answering
    check(rc == 0, f"the 64-bit window stopped answering: {state!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--only")
    args = parser.parse_args()
    ensure_display()
    return run_cases(globals(), Desktop(args.build_dir), "control e2e", args.only)


if __name__ == "__main__":
    sys.exit(main())
