#!/usr/bin/env python3
"""End-to-end cases of parvel-spy under Wine: the spy's reports for Wine's
notepad (with typed text: its real text, its names and a control line run
on it) and for a fixture of two look-alike windows, checked against what
a compiled script finds and clicks with the lines the spy wrote, at 96 and
at 144 DPI; at both, the interactive spy over a window titled "Print": its
window on the screen, its own window in the counts, and its line run while
it is open; the spy's window following the mouse, and its picture.

Usage: spy_e2e.py --build-dir BUILD [--only NAME]

Shares the display (PARVEL_E2E_DISPLAY, or one of its own), the Wine prefix
and the helpers of run_e2e.py; ends
with a line 'spy e2e: N passed, N failed'. The picture of the spy over
notepad goes to BUILD/e2e-work/spy-over-notepad.png.
"""
import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_e2e import CaseFailed, Desktop, check, ensure_display, run_cases, windows_path  # noqa: E402

NOTEPAD = "Untitled - Notepad"
VIEWER = "Invoice - Viewer"
VIEWER2 = "Invoice - Viewer (2)"
RETITLED = "###"


def split_args(text):
    """The comma-separated arguments of a script line, escapes kept."""
    args, current, i = [], "", 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            current += text[i:i + 2]
            i += 2
            continue
        if text[i] == ",":
            args.append(current.strip())
            current = ""
        else:
            current += text[i]
        i += 1
    args.append(current.strip())
    return args


class Report:
    """A report file of the spy, read back."""

    def __init__(self, text):
        self.text = text
        self.lines = text.split("\r\n")
        self.fields = {}
        for line in self.lines:
            if line and not line.startswith((" ", ";")) and ": " in line:
                key, value = line.split(": ", 1)
                self.fields.setdefault(key, value)
        self.controls = [l.strip() for l in self.lines if l.startswith(("  visible ", "  hidden "))]
        # "whole title" / "title start" / "title fragment" -> (comment, lines),
        # the lines without those that turn the settings back at the end.
        self.blocks = {}
        for i, line in enumerate(self.lines):
            for kind in ("whole title", "title start", "title fragment"):
                if line.startswith("; " + kind):
                    body = []
                    for following in self.lines[i + 1:]:
                        if not following or following.startswith(";") or following in (
                                "SetTitleMatchMode, 1", "DetectHiddenText, Off"):
                            break
                        body.append(following)
                    self.blocks[kind] = (line, body)

    def line(self, command):
        found = [l for l in self.lines if l.startswith(command + ", ")]
        check(found, f"no {command} line in the report:\n{self.text}")
        return found[0]

    def __repr__(self):
        return self.text


def spy_report(desktop, how, what, name="report"):
    path = os.path.join(desktop.work_dir, f"spy-{name}.txt")
    if os.path.exists(path):
        os.remove(path)
    rc = desktop.run(desktop.program("parvel-spy.exe"), f'--report "{windows_path(path)}" {how} {what}')
    check(os.path.exists(path), f"the spy wrote no report (exit {rc})")
    with open(path, "rb") as f:
        report = Report(f.read().decode("latin-1"))
    check(rc == 0, f"the spy ended with {rc}:\n{report}")
    return report


def window_line_script(block, then):
    """The spy's block of lines (settings, WinWait, WinActivate) followed by
    the lines `then(title, text)` gives, for a compiled script. The WinWait
    line gets a time-out of 10 s, after which the script ends with 9."""
    settings = [l for l in block if not l.startswith(("WinWait, ", "WinActivate, "))]
    wait = [l for l in block if l.startswith("WinWait, ")][0]
    args = split_args(wait[len("WinWait, "):]) + [""]
    bounded = f"WinWait, {args[0]}, {args[1]}, 10\nIfEqual, ERRORLEVEL, 1, Exit, 9"
    return "\n".join(settings + [bounded] + then(args[0], args[1])) + "\n"


def check_line_finds_only(desktop, report, kind, target, others):
    """Runs the spy's WinWait line of `kind` in a compiled script: the
    window it finds must be `target`, and no other window may match it."""
    comment, block = report.blocks.get(kind, ("", []))
    check("matches 1 window now" in comment and "not this window alone" not in comment,
          f"{kind}: {comment!r}")
    script = window_line_script(block, lambda title, text: [
        f"WINSETTITLE, {title}, {text}, {RETITLED}",
        f"IfWinExist, {title}, {text}, Exit, 5",
        "Exit, 3"])
    code = desktop.run(desktop.compile(script, "spyline"), timeout_ms=30000)
    titles = {w.handle: w.text for w in desktop.windows() if w.visible}
    retitled = [h for h, t in titles.items() if t == RETITLED]
    # Put the title back before judging, for the next line.
    restore = f"SetTitleMatchMode, 1\nWINSETTITLE, {RETITLED}, , {target.text}\n"
    desktop.run(desktop.compile(restore, "spyrestore"))
    desktop.wait_window(title=target.text, timeout_ms=10000)
    check(code != 5, f"{kind}: {block} matches another window too")
    check(code != 9, f"{kind}: {block} finds no window")
    check(code == 3, f"{kind}: the script ended with {code}: {block}")
    check(retitled == [target.handle], f"{kind}: {block} found {retitled}, not {target}")
    for other in others:
        check(titles.get(other.handle) == other.text, f"{kind}: {other} was touched")


def start_notepad(desktop):
    process = subprocess.Popen(["wine", "notepad"], env=desktop.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    desktop.started.append(process)
    return desktop.wait_window(title=NOTEPAD, class_name="Notepad")


def start_viewers(desktop):
    # The windows of an earlier case's fixture may linger a moment.
    for title in (VIEWER, VIEWER2):
        desktop.wintool("gone", "--title", title, "--timeout", "10000", timeout=40)
    desktop.start_program("lookalike.exe")
    second = desktop.wait_window(title=VIEWER2)
    return desktop.wait_window(title=VIEWER), second


def point_in(report, control_prefix):
    """The screen point at the middle of the report's first control whose
    line starts with `control_prefix` (class and quoted text)."""
    found = [c for c in report.controls if c.startswith("visible " + control_prefix)]
    check(found, f"no control {control_prefix!r} in {report.controls}")
    at = found[0].split(" at ", 1)[1]  # "X, Y size W x H"
    place, size = at.split(" size ")
    x, y = (int(v) for v in place.split(", "))
    w, h = (int(v) for v in size.split(" x "))
    left, top = (int(v) for v in report.fields["Position"].split("  ")[0].split(", "))
    return left + x + w // 2, top + y + h // 2


# The cases. Each takes the desktop and raises CaseFailed on a fault.

def case_spy_reports_notepad_and_a_line_that_finds_it_alone(desktop):
    notepad = start_notepad(desktop)
    viewers = start_viewers(desktop)
    rc, out = desktop.wintool("rect", notepad.handle)
    left, top, right, bottom = (int(v) for v in out.split())
    # Typed text: the window finder reads another program's field as "".
    desktop.run(desktop.compile(f"WinActivate, {NOTEPAD}\nSend, hello world\n", "spytype"))
    report = spy_report(desktop, "--at", f"{(left + right) // 2},{(top + bottom) // 2}", "notepad")
    check('its text: "hello world" differs: the window finder reads ""' in report.text,
          f"the real text in\n{report}")
    check("  names: Edit1 (1 control)" in report.text, f"names in\n{report}")
    check("; by class (title forms): matches 1 window now" in report.text
          and "\r\nWinWait, class:Notepad\r\n" in report.text, f"forms in\n{report}")
    # The control line, run by a compiled script, sets the field's text.
    set_line = report.line("ControlSetText")
    desktop.run(desktop.compile(set_line + "\n", "spysetline"))
    edits = [c.text for c in desktop.children(notepad) if c.class_name.lower() == "edit"]
    check(edits == ["new text"], f"{set_line} left notepad's field at {edits}")
    check(report.fields.get("Title") == f'"{NOTEPAD}"', f"title in\n{report}")
    check(report.fields.get("Class") == "Notepad", f"class in\n{report}")
    check(report.fields.get("Program") == "notepad.exe", f"program in\n{report}")
    check(report.fields.get("State") == "visible, not minimised, not maximised"
          and "Rights" not in report.fields, f"state in\n{report}")
    check(report.fields.get("Under the mouse", "").startswith('Edit ""'), f"control in\n{report}")
    check(any(c.startswith('visible Edit ""') for c in report.controls), f"texts in\n{report}")
    for kind in ("whole title", "title start", "title fragment"):
        check_line_finds_only(desktop, report, kind, notepad, viewers)
    # Page Setup: the margin field inside the "Margins" group box, which lies
    # on top of it, is the control under the mouse.
    desktop.run(desktop.compile(f"WinActivate, {NOTEPAD}\nSend, !f\nSleep, 300\nSend, t\n",
                                "spypagesetup"))
    box = desktop.wait_window(title="Page Setup", timeout_ms=10000)
    children = desktop.children(box)
    check(any(c.class_name == "Button" and c.text.startswith("Margins") for c in children),
          f"no Margins group box in {[(c.class_name, c.text) for c in children]}")
    margin = [c for c in children if c.class_name.lower() == "edit"][2]  # Left
    _, out = desktop.wintool("rect", margin.handle)
    left, top, right, bottom = (int(v) for v in out.split())
    on_margin = spy_report(desktop, "--at", f"{(left + right) // 2},{(top + bottom) // 2}", "margin")
    under = on_margin.fields.get("Under the mouse", "")
    check(under.startswith("Edit "), f"under the mouse on the margin field: {under!r}")


def case_spy_lines_tell_look_alike_windows_apart(desktop):
    first, second = start_viewers(desktop)
    report = spy_report(desktop, "--window", first.handle, "viewer")
    check(report.fields.get("Title") == f'"{VIEWER}"', f"title in\n{report}")
    check([c.split(" at ")[0] for c in report.controls] ==
          ['visible Static "Customer: Miller"', 'visible Button "Pay"'], f"texts in\n{report}")
    # Every start of its title is also the other's: a text must decide.
    check(len(split_args(report.line("WinWait")[9:])) == 2, f"no text in\n{report}")
    for kind in ("whole title", "title start", "title fragment"):
        check_line_finds_only(desktop, report, kind, first, [second])
    report = spy_report(desktop, "--window", second.handle, "viewer2")
    check("WinWait, Invoice - Viewer (" in report.blocks["title start"][1], f"line in\n{report}")
    check(report.line("WinWait") == f"WinWait, {VIEWER2}", f"whole title first in\n{report}")
    for kind in ("whole title", "title start", "title fragment"):
        check_line_finds_only(desktop, report, kind, second, [first])


def set_dpi(desktop, dpi):
    subprocess.run(["wineserver", "-k"], env=desktop.env, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=desktop.env, stderr=subprocess.DEVNULL, timeout=60)
    subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
                    "REG_DWORD", "/d", str(dpi), "/f"], env=desktop.env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    subprocess.run(["wineserver", "-k"], env=desktop.env, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=desktop.env, stderr=subprocess.DEVNULL, timeout=60)
    subprocess.run(["wineserver", "-p"], env=desktop.env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=60)


def case_spy_click_line_and_window_at_96_and_144_dpi(desktop):
    faults = []
    try:
        for dpi in (144, 96):
            set_dpi(desktop, dpi)
            first, second = start_viewers(desktop)
            report = spy_report(desktop, "--window", first.handle, f"dpi{dpi}")
            x, y = point_in(report, 'Button "Pay"')
            report = spy_report(desktop, "--at", f"{x},{y}", f"dpi{dpi}-point")
            under = report.fields.get("Under the mouse", "")
            if not under.startswith('Button "Pay"'):
                faults.append(f"{dpi} DPI: under the mouse at {x},{y}: {under!r}")
            _, block = report.blocks["title start"]
            script = window_line_script(block, lambda title, text: [
                f"WinActivate, {title}, {text}", report.line("LeftClick"), "Sleep, 300"])
            desktop.run(desktop.compile(script, f"spyclick{dpi}"))
            titles = {w.handle: w.text for w in desktop.windows()}
            if titles.get(first.handle) != "Paid - Miller" or titles.get(second.handle) != VIEWER2:
                faults.append(f"{dpi} DPI: {report.line('LeftClick')} gave the titles "
                              f"{titles.get(first.handle)!r}, {titles.get(second.handle)!r}")
            desktop.end_programs()
            spy_window_counts_itself_and_fits(desktop, dpi, faults)
            desktop.end_programs()
    finally:
        set_dpi(desktop, 96)
    check(not faults, "; ".join(faults))


PRINT = "Print"


def spy_window_counts_itself_and_fits(desktop, dpi, faults):
    """The interactive spy over notepad titled "Print": its own window
    ("Parvel Spy") counts, so the shortest start is "Pr", and that line, run
    while the spy is open, finds notepad; the spy's window fits the screen."""
    notepad = start_notepad(desktop)
    desktop.run(desktop.compile(f"WinSetTitle, {NOTEPAD}, , {PRINT}\n", "spyprint"))
    notepad = desktop.wait_window(title=PRINT, class_name="Notepad")
    desktop.start_program("parvel-spy.exe")
    spy = desktop.wait_window(title="Parvel Spy")
    _, out = desktop.wintool("rect", spy.handle)
    left, top, right, bottom = (int(v) for v in out.split())
    width, height = (int(v) for v in os.environ.get("PARVEL_E2E_SCREEN", "1024x768").split("x")[:2])
    if left < 0 or top < 0 or right > width or bottom > height:
        faults.append(f"{dpi} DPI: the spy's window {left},{top},{right},{bottom} "
                      f"leaves the {width}x{height} screen")
    desktop.run(desktop.compile(f"WinMove, {PRINT}, , 0, 0, 400, 400\n"
                                "WinMove, Parvel Spy, , 420, 0, 600, 740\n"
                                f"WinActivate, {PRINT}\nMouseMove, 150, 200\n", "spyonprint"))
    try:
        text = wait_spy_text(desktop, spy, f'Title: "{PRINT}"')
    except CaseFailed as fault:
        faults.append(f"{dpi} DPI: {fault}")
        return
    report = Report(text)
    for kind, wanted in (("whole title", f"WinWait, {PRINT}"), ("title start", "WinWait, Pr")):
        comment, block = report.blocks.get(kind, ("", []))
        if wanted not in block or "matches 1 window now" not in comment:
            faults.append(f"{dpi} DPI: {kind}: {comment!r} {block}")
    # The lines stand before the list of controls.
    if text.find("WinWait, ") > text.find("Texts, in the order"):
        faults.append(f"{dpi} DPI: the lines come after the controls")
    try:
        check_line_finds_only(desktop, report, "title start", notepad, [spy])
    except CaseFailed as fault:
        faults.append(f"{dpi} DPI: with the spy open: {fault}")


def spy_window_text(desktop, spy):
    edits = [c for c in desktop.children(spy) if c.class_name.lower() == "edit"]
    check(edits, "the spy has no text field")
    return edits[0].text


def wait_spy_text(desktop, spy, wanted, timeout=10):
    deadline = time.time() + timeout
    text = ""
    while time.time() < deadline:
        text = spy_window_text(desktop, spy)
        if wanted in text:
            return text
        time.sleep(0.2)
    raise CaseFailed(f"the spy does not show {wanted!r}: {text!r}")


def case_spy_window_follows_the_mouse_and_freezes(desktop):
    notepad = start_notepad(desktop)
    first, _ = start_viewers(desktop)
    desktop.start_program("parvel-spy.exe")
    spy = desktop.wait_window(title="Parvel Spy")
    # The spy in front of notepad's right half, the mouse on its left half.
    desktop.run(desktop.compile(f"WinActivate, {NOTEPAD}\nMouseMove, 150, 200\n"
                                "WinMove, Parvel Spy, , 360, 90, 620, 520\n"
                                "WinActivate, Parvel Spy\n", "spyonnotepad"))
    text = wait_spy_text(desktop, spy, f'Title: "{NOTEPAD}"')
    check("Under the mouse: Edit" in text and "\r\nWinWait, " in text, f"spy shows {text!r}")
    time.sleep(0.5)
    picture = os.path.join(desktop.work_dir, "spy-over-notepad.png")
    if not desktop.screenshot(picture):
        print("  (no screenshot: xwd or convert is missing)", flush=True)
    desktop.run(desktop.compile("WinMove, Parvel Spy, , 440, 40, 580, 380\n", "spyaside"))
    # The second viewer lies below the spy's window.
    desktop.run(desktop.compile(f"WinActivate, {VIEWER2[:-2]}\nMouseMove, 60, 100\n",
                                "spyonviewer"))
    wait_spy_text(desktop, spy, f'Title: "{VIEWER2}"')
    # Frozen, it keeps what it shows while the mouse goes elsewhere.
    desktop.run(desktop.compile(f"Send, {{PAUSE}}\nWinActivate, {NOTEPAD}\nMouseMove, 200, 200\n",
                                "spyfrozen"))
    time.sleep(1)
    text = spy_window_text(desktop, spy)
    check(f'Title: "{VIEWER2}"' in text, f"the frozen spy changed to {text!r}")
    # Copy lines puts the lines it shows on the clipboard.
    desktop.set_clipboard("nothing yet")
    desktop.press(spy, "Copy lines")
    deadline = time.time() + 10
    while desktop.clipboard() == "nothing yet" and time.time() < deadline:
        time.sleep(0.2)
    copied = desktop.clipboard() or ""
    check(copied.startswith("; whole title") and "\r\nWinWait, Invoice - Viewer (2)\r\n" in copied
          and "\r\nWinWait, Invoice - Viewer (\r\n" in copied and "Texts" not in copied,
          f"the clipboard holds {copied!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--only")
    args = parser.parse_args()
    ensure_display()
    return run_cases(globals(), Desktop(args.build_dir), "spy e2e", args.only)


if __name__ == "__main__":
    sys.exit(main())
