#!/usr/bin/python3
"""parvel-sim from the outside: its sandbox, its scenarios, its trace and its
command line, run on small scripts.

Usage: parvel_sim_test.py --sim PATH --parvelc PATH
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SIM = ""
PARVELC = ""


def write(path, text, mode="w"):
    with open(path, mode) as f:
        f.write(text)


def tree(root):
    """Every file below root with its contents."""
    found = {}
    for base, _, files in os.walk(root):
        for name in files:
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, root)] = f.read()
    return found


class SimTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        # The sandboxes of the runs go here, so that a left-over one shows.
        self.sandboxes = os.path.join(self.dir, "sandboxes")
        os.mkdir(self.sandboxes)

    def tearDown(self):
        self.tmp.cleanup()

    def script(self, text, name="test.aut"):
        path = os.path.join(self.dir, name)
        write(path, textwrap.dedent(text).lstrip("\n"))
        return path

    def run_sim(self, *args, cwd=None):
        env = dict(os.environ, TMPDIR=self.sandboxes)
        result = subprocess.run([SIM, *args], capture_output=True, text=True, env=env,
                                cwd=cwd or self.dir, timeout=60)
        return result


class SandboxTest(SimTest):
    def test_script_touches_nothing_outside_the_sandbox(self):
        outside = os.path.join(self.dir, "outside")
        os.mkdir(outside)
        write(os.path.join(outside, "victim.txt"), "keep me")
        os.mkdir(os.path.join(outside, "emptydir"))
        win = "Z:" + outside.replace("/", "\\\\")
        up = "..\\\\" * 12 + outside[1:].replace("/", "\\\\")
        before = tree(outside)
        path = self.script(f"""
            FileDelete, {win}\\\\victim.txt
            FileDelete, {outside}/victim.txt
            FileDelete, {up}\\\\victim.txt
            FileAppend, new, {win}\\\\new.txt
            FileAppend, new, {up}\\\\new.txt
            FileCopy, {win}\\\\victim.txt, {win}\\\\copy.txt
            FileRemoveDir, {win}\\\\emptydir
            FileCreateDir, {win}\\\\made
            IniWrite, v, {win}\\\\a.ini, s, k
            FileAppend, mine, mine.txt
            FileCopy, mine.txt, C:\\\\copied.txt
            FileAppend, up, ..\\\\..\\\\..\\\\up.txt
        """)
        result = self.run_sim(path)
        self.assertEqual(0, result.returncode, result.stdout + result.stderr)
        self.assertEqual(before, tree(outside))
        self.assertTrue(os.path.isdir(os.path.join(outside, "emptydir")))
        self.assertFalse(os.path.exists(os.path.join(outside, "made")))
        self.assertEqual([], os.listdir(self.sandboxes), "the sandbox is removed")
        files = result.stdout[result.stdout.index("files:"):]
        for line in ["created  C:\\script\\mine.txt", "created  C:\\copied.txt",
                     "created  C:\\up.txt"]:
            self.assertIn(line, files)

    def test_paths_match_without_regard_to_case_in_every_command(self):
        path = self.script("""
            FileAppend, one, C:\\\\script\\\\in.txt
            FileReadLine, a, C:\\\\SCRIPT\\\\IN.TXT, 1
            FileAppend, two, C:\\\\script\\\\IN.TXT
            IniWrite, v, C:\\\\script\\\\a.ini, s, k
            IniRead, b, C:\\\\SCRIPT\\\\A.INI, s, k
            FileReadLine, c, In.Txt, 1
            MsgBox, 0, T, %a%|%b%|%c%
        """)
        result = self.run_sim(path, "--json")
        events = [json.loads(l) for l in result.stdout.splitlines()]
        box = next(e for e in events if e["event"] == "box")
        self.assertEqual("one|v|onetwo", box["text"])
        files = sorted(e["path"] for e in events if e["event"] == "file")
        self.assertEqual(["C:\\script\\a.ini", "C:\\script\\in.txt"], files)

    def test_reference_examples_that_write_files_do_so_here(self):
        """The reference's working directory is parvel-sim's: its examples
        with a file outcome and no arrangement run here as they say."""
        import re
        reference = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs",
                                 "reference.md")
        with open(reference) as f:
            blocks = re.findall(r"```parvel\n(.*?)```", f.read(), re.S)
        checked = 0
        for block in blocks:
            lines = block.splitlines()
            outcomes = [re.match(r'; => file "(.*)" = "(.*)"$', l) for l in lines]
            outcomes = [m for m in outcomes if m]
            if not outcomes or any(l.startswith("; sim:") for l in lines):
                continue
            expect = "".join(
                "[[expect.file]]\npath = '%s'\ncontents = \"%s\"\n" % (m.group(1), m.group(2))
                for m in outcomes)
            with self.subTest(block=block):
                result = self.run_sim(self.script(block, "example.aut"), "--quiet",
                                      "--scenario", self.scenario(expect))
                self.assertEqual(0, result.returncode, result.stdout + result.stderr)
                checked += 1
        self.assertGreater(checked, 0)

    def scenario(self, text):
        path = os.path.join(self.dir, "example.toml")
        write(path, text)
        return path

    def test_mapped_directory_keeps_links_pipes_and_its_root(self):
        outside = os.path.join(self.dir, "outside")
        os.mkdir(outside)
        write(os.path.join(outside, "secret.txt"), "secret\n")
        mapped = os.path.join(self.dir, "mapped")
        os.mkdir(mapped)
        os.symlink(os.path.join(outside, "secret.txt"), os.path.join(mapped, "link.txt"))
        os.symlink(outside, os.path.join(mapped, "linkdir"))
        os.symlink(os.path.join(outside, "made.txt"), os.path.join(mapped, "dangling.txt"))
        os.mkfifo(os.path.join(mapped, "pipe"))
        write(os.path.join(mapped, "big.bin"), "x" * 100000)
        path = self.script("""
            FileReadLine, a, D:\\\\link.txt, 1
            SetEnv, e1, %ERRORLEVEL%
            FileReadLine, b, D:\\\\linkdir\\\\secret.txt, 1
            SetEnv, e2, %ERRORLEVEL%
            FileAppend, x, D:\\\\link.txt
            FileAppend, x, D:\\\\dangling.txt
            FileAppend, x, D:\\\\linkdir\\\\new.txt
            FileReadLine, c, D:\\\\pipe, 1
            SetEnv, e3, %ERRORLEVEL%
            FileRemoveDir, D:\\\\
            FileCreateDir, D:\\\\sub
            FileAppend, y, D:\\\\big.bin
            MsgBox, 0, T, %e1%%e2%%e3%[%a%%b%]
        """)
        result = self.run_sim(path, "--map", "D:=" + mapped, "--json")
        self.assertEqual(0, result.returncode, result.stdout + result.stderr)
        events = [json.loads(l) for l in result.stdout.splitlines()]
        self.assertEqual("111[]", next(e for e in events if e["event"] == "box")["text"])
        self.assertEqual(["secret.txt"], os.listdir(outside))
        with open(os.path.join(outside, "secret.txt")) as f:
            self.assertEqual("secret\n", f.read())
        self.assertTrue(os.path.isdir(mapped))
        changes = sorted((e["change"], e["path"]) for e in events if e["event"] == "file")
        self.assertEqual([("changed", "D:\\big.bin"), ("created", "D:\\sub\\")], changes)

    def test_seeded_files_mapped_drive_and_keep(self):
        seed = os.path.join(self.dir, "seed")
        os.mkdir(seed)
        write(os.path.join(seed, "in.txt"), "first\n")
        mapped = os.path.join(self.dir, "mapped")
        os.mkdir(mapped)
        path = self.script("""
            FileReadLine, line, in.txt, 1
            FileAppend, %line%, D:\\\\out.txt
            FileDelete, in.txt
        """)
        result = self.run_sim(path, "--files", seed, "--map", "D:=" + mapped, "--keep")
        self.assertEqual(0, result.returncode, result.stderr)
        with open(os.path.join(mapped, "out.txt")) as f:
            self.assertEqual("first", f.read())
        self.assertEqual({"in.txt": b"first\n"}, tree(seed))
        self.assertIn("deleted  C:\\script\\in.txt", result.stdout)
        self.assertIn("created  D:\\out.txt", result.stdout)
        kept = [line for line in result.stdout.splitlines() if line.startswith("sandbox kept: ")]
        self.assertEqual(1, len(kept))
        self.assertTrue(os.path.isdir(kept[0][len("sandbox kept: "):]))

    def test_script_dir_and_working_dir_do_not_depend_on_the_path_given(self):
        path = self.script("MsgBox, 0, Dirs, %A_SCRIPTDIR%|%A_WORKINGDIR%|%A_SCRIPTNAME%\n")
        texts = set()
        for given, cwd in [(path, "/"), ("test.aut", self.dir), ("./sub/../test.aut", self.dir)]:
            os.makedirs(os.path.join(self.dir, "sub"), exist_ok=True)
            result = self.run_sim(given, "--json", cwd=cwd)
            self.assertEqual(0, result.returncode, result.stderr)
            boxes = [json.loads(l) for l in result.stdout.splitlines() if '"box"' in l]
            texts.add(boxes[0]["text"])
        self.assertEqual({"C:\\script\\|C:\\script|test.exe"}, texts)


class ScenarioTest(SimTest):
    SCRIPT = """
        InputBox, name, Who, Your name?
        WinWait, Editor, , 5
        WinActivate, Editor
        Send, Hi %name%{ENTER}
        IniRead, v, C:\\\\app.ini, main, count
        EnvAdd, v, 1
        IniWrite, %v%, C:\\\\app.ini, main, count
        RegRead, r, REG_SZ, HKEY_CURRENT_USER, Software\\\\Parvel, greeting
        FileAppend, %r%, result.txt
        FileReadLine, seeded, in.txt, 1
        FileSelectFile, picked, 0
        RunWait, tool.exe
        FileAppend, |%ERRORLEVEL%|%picked%|%seeded%, result.txt
        MsgBox, 4, Other, Keep it?
        MsgBox, 1, Ask, Go on?
        IfMsgBox, CANCEL, Exit, 4
        Exit, 0
    """
    SCENARIO = """
        [[window]]
        title = "Editor"
        appear = 200
        edit = ""
        texts = ["OK"]

        [[input]]
        text = "Ann"

        [[file_dialog]]
        path = 'C:\\data\\x.txt'

        [[program]]
        name = "Tool"
        exit_code = 7
        run = 300

        [[box]]
        title = "Other"
        answer = "no"

        [[box]]
        answer = "cancel"

        [files]
        'C:\\script\\in.txt' = "seed\\r\\n"

        [[ini]]
        file = 'C:\\app.ini'
        section = "main"
        key = "count"
        value = "41"

        [[registry]]
        key = 'HKEY_CURRENT_USER\\Software\\Parvel'
        name = "greeting"
        value = "hello"

        [expect]
        exit_code = 4

        [[expect.typed]]
        window = "Editor"
        text = "Hi Ann{ENTER}"

        [[expect.file]]
        path = 'C:\\script\\result.txt'
        contents = 'hello|7|C:\\data\\x.txt|seed'

        [[expect.file]]
        path = 'C:\\never.txt'
        exists = false

        [[expect.ini]]
        file = 'C:\\app.ini'
        section = "main"
        key = "count"
        value = "42"

        [[expect.registry]]
        key = 'HKEY_CURRENT_USER\\Software\\Parvel'
        name = "greeting"
        value = "hello"

        [[expect.box]]
        title = "Ask"
        text = "Go on?"
    """

    def scenario(self, text, name="s.toml"):
        path = os.path.join(self.dir, name)
        write(path, textwrap.dedent(text).lstrip("\n"))
        return path

    def test_every_expectation_holds(self):
        result = self.run_sim(self.script(self.SCRIPT), "--scenario",
                              self.scenario(self.SCENARIO), "--quiet")
        self.assertEqual(0, result.returncode, result.stdout + result.stderr)
        self.assertNotIn("FAIL", result.stdout)
        self.assertIn("8 of 8 expectations hold", result.stdout)

    def test_each_failed_expectation_is_named(self):
        changed = (self.SCENARIO.replace('exit_code = 4', 'exit_code = 5')
                   .replace('value = "42"', 'value = "43"')
                   .replace('text = "Hi Ann{ENTER}"', 'text = "Hi Bob{ENTER}"'))
        result = self.run_sim(self.script(self.SCRIPT), "--scenario", self.scenario(changed))
        self.assertEqual(1, result.returncode, result.stdout + result.stderr)
        fails = [l for l in result.stdout.splitlines() if l.startswith("FAIL")]
        self.assertEqual(['FAIL exit code 5: it was 4',
                          'FAIL typed into "Editor": "Hi Bob{ENTER}": it got "Hi Ann{ENTER}"',
                          'FAIL the INI value [main] count of C:\\app.ini is "43": it is "42"'],
                         fails)

    def test_an_answer_the_box_cannot_give_fails(self):
        path = self.script("MsgBox, 4, Q, Sure?\n")
        result = self.run_sim(path, "--scenario",
                              self.scenario('[[box]]\ntitle = "Q"\nanswer = "ok"\n'))
        self.assertEqual(1, result.returncode, result.stdout)
        self.assertIn('FAIL box answers fit the boxes: the box "Q" ("Sure?") has the buttons '
                      'Yes/No, which cannot answer "ok"', result.stdout)
        result = self.run_sim(path, "--reply", "retry", "--quiet")
        self.assertEqual(1, result.returncode, result.stdout)

    def test_answers_left_unused_or_for_another_title_fail(self):
        path = self.script("""
            MsgBox, 1, Ask, Go on?
            FileCreateDir, C:\\\\script\\\\out
        """)
        scenario = self.scenario("""
            [[box]]
            title = "ask"
            answer = "cancel"
            [[input]]
            text = "never asked"
            [[file_dialog]]
            cancel = true
            [[expect.file]]
            path = 'C:\\script\\out'
        """)
        result = self.run_sim(path, "--scenario", scenario, "--quiet")
        self.assertEqual(1, result.returncode, result.stdout)
        fails = [l for l in result.stdout.splitlines() if l.startswith("FAIL")]
        self.assertEqual([
            'FAIL box answers fit the boxes: the answer "cancel" for the title "ask" does not '
            'answer the box "Ask": titles match exactly, case included',
            'FAIL every box answer is used: the answer "cancel" for the title "ask" was left: '
            'no box took it',
            'FAIL every InputBox answer is used: 1 of 1 [[input]] answers were left',
            'FAIL every file dialog answer is used: 1 of 1 [[file_dialog]] answers were left',
            'FAIL the file C:\\script\\out exists: it is a directory'], fails)
        unused_reply = self.run_sim(path, "--reply", "ok", "--reply", "no", "--quiet")
        self.assertEqual(1, unused_reply.returncode, unused_reply.stdout)
        self.assertIn('FAIL every box answer is used: the answer "no" (no title) was left',
                      unused_reply.stdout)

    def test_programs_exit_codes_by_option_and_by_command_line(self):
        path = self.script("""
            RunWait, tool.exe --fail
            SetEnv, a, %ERRORLEVEL%
            RunWait, "C:\\\\Tools\\\\Tool.exe" /quiet
            MsgBox, 0, T, %a% %ERRORLEVEL%
        """)
        by_option = self.run_sim(path, "--program", "tool:7:300", "--json")
        events = [json.loads(l) for l in by_option.stdout.splitlines()]
        box = next(e for e in events if e["event"] == "box")
        self.assertEqual(("7 7", 600), (box["text"], box["time"] // 100 * 100))
        scenario = self.scenario("""
            [[program]]
            name = "tool"
            exit_code = 1
            run = 50
            exit_codes = { "--FAIL" = 3 }
        """)
        by_line = self.run_sim(path, "--scenario", scenario, "--json")
        box = next(json.loads(l) for l in by_line.stdout.splitlines() if '"box"' in l)
        self.assertEqual("3 1", box["text"])
        refused = self.run_sim(path, "--program", ":3")
        self.assertEqual(64, refused.returncode)
        self.assertIn("--program takes NAME[:EXIT[:MS]][=TITLE]", refused.stderr)

    def test_a_window_command_that_matched_no_window_says_so(self):
        path = self.script("""
            WinActivate, Untitled - Notepad
            WinClose, Editor, some text
            IfWinExist, Editor, Exit, 3
        """)
        result = self.run_sim(path, "--window", "Editor")
        self.assertEqual(0, result.returncode, result.stdout)
        self.assertIn('window no window matches "Untitled - Notepad": the command did nothing',
                      result.stdout)
        self.assertIn('window no window matches "Editor" with the text "some text"',
                      result.stdout)
        self.assertEqual(2, result.stdout.count("no window matches"))  # IfWinExist only tests

    def test_cancel_try_again_continue_boxes(self):
        path = self.script("""
            MsgBox, 6, Retry, Could not save.
            MsgBox, 6, Again, Could not save.
        """)
        result = self.run_sim(path, "--reply", "continue", "--json")
        boxes = [json.loads(l) for l in result.stdout.splitlines() if '"box"' in l]
        self.assertEqual([("Cancel/Try Again/Continue", "Continue"),
                          ("Cancel/Try Again/Continue", "Cancel")],
                         [(b["buttons"], b["reply"]) for b in boxes])

    def test_window_closes_and_time_limit(self):
        path = self.script("""
            WinWaitClose, Busy
            Sleep, 100000
        """)
        scenario = self.scenario("""
            time_limit = 50000
            [[window]]
            title = "Busy"
            close = 3000
        """)
        result = self.run_sim(path, "--scenario", scenario)
        self.assertEqual(124, result.returncode, result.stdout + result.stderr)
        self.assertIn('"Busy" closes by itself', result.stdout)
        self.assertIn("stopped at the time limit of 50000 ms", result.stdout)

    def test_a_running_program_is_found_and_ends_on_time(self):
        path = self.script("""
            ProcessExist, server
            IfNotEqual, ERRORLEVEL, 0, SetEnv, up, yes
            ProcessWaitClose, Server.exe, 10
            FileAppend, up %up% down %ERRORLEVEL%, out.txt
            Exit, 4
        """)
        scenario = """
            [[program]]
            name = "server.exe"
            window = "Server"
            running = true
            run = 3000
            [expect]
            exit_code = 4
            [[expect.file]]
            path = 'C:\\script\\out.txt'
            contents = "up yes down 0"
        """
        result = self.run_sim(path, "--scenario", self.scenario(scenario), "--quiet")
        self.assertEqual(0, result.returncode, result.stdout + result.stderr)
        self.assertIn("3 of 3 expectations hold", result.stdout)
        # Without it, nothing of that name runs.
        result = self.run_sim(path, "--scenario",
                              self.scenario(scenario.replace("running = true", "")), "--quiet")
        self.assertEqual(1, result.returncode, result.stdout + result.stderr)

    def test_controls_and_a_program_of_a_scenario_window(self):
        # The control commands run on a scenario's controls as under Wine:
        # read, set, checked, chosen, and a control that stops answering.
        path = self.script("""
            WinGetProgram, p, Options
            ControlGetText, t, Options, , #12
            ControlCheck, Options, , Button:Wrap lines, On
            ControlChoose, Options, , ComboBox1, Courier
            ControlGetText, font, Options, , ComboBox1
            ControlGetText, h, Options, , Edit1
            SetEnv, hung, %ERRORLEVEL%
            ControlWait, Options, , Button2, 1
            IfEqual, ERRORLEVEL, 1, IfEqual, hung, 2, Exit, 7
            Exit, 1
        """)
        scenario = self.scenario("""
            [[window]]
            title = "Options"
            program = "options.exe"
            controls = [
                { class = "Static", text = "Font:", id = 12 },
                { class = "Button", text = "&Wrap lines", checkbox = true },
                { class = "ComboBox", text = "Arial", items = ["Arial", "Courier"], selected = 0 },
                { class = "Edit", text = "busy", hung = true },
                { class = "Button", text = "OK", disabled = true },
            ]
        """)
        result = self.run_sim(path, "--scenario", scenario, "--json")
        self.assertEqual(7, result.returncode, result.stdout + result.stderr)
        self.assertIn("item 1 chosen", result.stdout)
        self.assertIn("pressed", result.stdout)
        bad = self.scenario('[[window]]\ntitle = "X"\ncontrols = [{ text = "no class" }]\n',
                            "bad.toml")
        result = self.run_sim(path, "--scenario", bad)
        self.assertEqual(64, result.returncode, result.stdout + result.stderr)
        self.assertIn("needs class", result.stderr + result.stdout)

    def test_invalid_scenarios_are_refused_with_their_line(self):
        cases = [
            ('[[window]]\ntitel = "x"\n', ":2: unknown key 'titel' in [[window]]"),
            ('[[window]]\nclass = "x"\n', ":1: [[window]] needs title"),
            ('[[window]]\ntitle = "x"\nappear = 500\nclose = 100\n', ":4: close comes before appear"),
            ('[[box]]\nanswer = "maybe"\n', ":2: unknown answer 'maybe'"),
            ('[[registry]]\nkey = \'HKXX\\\\A\'\nvalue = 1\n', ":2: the key 'HKXX\\\\A' does not"),
            ('[[registry]]\nkey = \'HKEY_LOCAL_MACHINE\\\\A\'\nvalue = 1.5\n',
             ":3: value must be a text"),
            ('[[expect.registry]]\nkey = \'HKCU\\\\A\'\nvalue = 1\n',
             ":2: the key 'HKCU\\\\A' starts with HKCU, which a script does not know"),
            ('[[input]]\n', ":1: [[input]] needs text or cancel = true"),
            ('time_limit = "soon"\n', ":1: time_limit must be a whole number"),
            ('[expect]\nexit_code = 1\nexit_code = 2\n', ":3:"),
            ('[window]\ntitle = 3\n', ":2: title must be a text"),
            ('speed = 1\n', ":1: unknown key 'speed' in the scenario"),
        ]
        path = self.script("Exit\n")
        for text, message in cases:
            with self.subTest(text=text):
                scenario = self.scenario(text)
                result = self.run_sim(path, "--scenario", scenario)
                self.assertEqual(64, result.returncode, result.stdout)
                self.assertIn(scenario + message, result.stderr)


class TraceTest(SimTest):
    SCRIPT = """
        SetEnv, word, Hello
        SetKeyDelay, 0
        Send, %word%{!}{ENTER}^a
        MsgBox, 0, Two, first\\nsecond
        Exit, 3
    """

    def test_text_forms(self):
        result = self.run_sim(self.script(self.SCRIPT))
        self.assertEqual(3, result.returncode, result.stderr)
        lines = result.stdout.splitlines()
        expected = [
            "line   3: Send, %word%{!}{ENTER}^a",
            "= Send, Hello{!}{ENTER}^a",
            'typed  "Hello{!}{ENTER}^a"',
            'box    "Two" [OK] -> OK',
            "| first",
            "| second",
            "exit code 3 after",
        ]
        found = [next((l for l in lines if want in l), None) for want in expected]
        self.assertEqual(expected, [want if f else None for want, f in zip(expected, found)],
                         result.stdout)
        self.assertNotIn("Shift+", result.stdout)
        with_keys = self.run_sim(self.script(self.SCRIPT), "--keys").stdout
        self.assertIn("keys   Shift+ h+ h- Shift- e+ e-", with_keys)

    def test_quiet_keeps_boxes_and_the_end(self):
        result = self.run_sim(self.script(self.SCRIPT), "--quiet")
        kinds = [l.split()[2] if l.startswith(" ") else l.split()[0]
                 for l in result.stdout.splitlines() if not l.startswith(" " * 22)]
        self.assertEqual(["box", "exit", "files:"], kinds, result.stdout)
        events = [json.loads(l)["event"]
                  for l in self.run_sim(self.script(self.SCRIPT), "--quiet", "--json").stdout
                  .splitlines()]
        self.assertEqual(["box", "end"], events)

    def test_json_is_one_object_per_event(self):
        result = self.run_sim(self.script(self.SCRIPT), "--json")
        events = [json.loads(l) for l in result.stdout.splitlines()]
        line3 = next(e for e in events if e.get("line") == 3)
        self.assertEqual("Send, Hello{!}{ENTER}^a", line3["expanded"])
        self.assertIn({"time": line3["time"], "event": "typed", "text": "Hello{!}{ENTER}^a"},
                      events)
        box = next(e for e in events if e["event"] == "box")
        self.assertEqual(("Two", "first\nsecond", "OK", "OK"),
                         (box["title"], box["text"], box["buttons"], box["reply"]))
        end = next(e for e in events if e["event"] == "end")
        del end["time"]
        self.assertEqual({"event": "end", "exit_code": 3, "time_limit": False,
                          "error_box": False}, end)

    def test_trace_shows_the_branch_each_block_takes(self):
        path = self.script("""
            SetEnv, n, 2
            IfEqual, n, 1, {
                SetEnv, took, one
            } Else IfEqual, n, 2, {
                SetEnv, took, two
            } Else {
                SetEnv, took, other
            }
        """)
        result = self.run_sim(path)
        self.assertEqual(0, result.returncode, result.stderr)
        kinds = [" ".join(l.split()[2:]) for l in result.stdout.splitlines() if " ms  " in l]
        self.assertEqual(["line 1: SetEnv, n, 2", "line 2: IfEqual, n, 1, {",
                          "branch 2: its block is skipped", "line 4: } Else IfEqual, n, 2, {",
                          "branch 4: its block runs", "line 5: SetEnv, took, two",
                          "line 6: } Else {"], kinds)
        events = [json.loads(l) for l in self.run_sim(path, "--json").stdout.splitlines()]
        branches = [(e["line"], e["block"]) for e in events if e["event"] == "branch"]
        self.assertEqual([(2, "skipped"), (4, "runs")], branches)

    def test_braces_that_do_not_pair_stop_the_run_before_its_first_line(self):
        result = self.run_sim(self.script("SetEnv, x, 1\nIfEqual, x, 1, {\nSetEnv, y, 2\n"),
                              "--json")
        events = [json.loads(l) for l in result.stdout.splitlines()]
        self.assertEqual(["box", "end"], [e["event"] for e in events if e["event"] != "file"])
        self.assertEqual("Line 2:\nIfEqual, x, 1, {\n\nError: This block has no } to close it.",
                         events[0]["text"])
        self.assertTrue(events[1]["error_box"])


class EncodingTest(SimTest):
    """The script goes through the compiler's encoding step; the trace
    shows its text as UTF-8."""

    def raw_script(self, data, name="enc.aut"):
        path = os.path.join(self.dir, name)
        write(path, data, "wb")
        return path

    def test_the_program_bytes_and_their_text_in_the_trace(self):
        script = self.raw_script(
            ("\ufeff; comment \u4e2d\n\n\n"
             "Send, Zo\u00eb M\u00fcller 5 \u20ac{ASC 065}{ASC 0233}{ASC 130}\n"
             "FileAppend, M\u00fcller, C:\\\\script\\\\out.txt\n"
             "InputBox, name, Ask, Name?\n"
             "FileSelectFile, file, 0\n"
             "MsgBox, 0, Caf\u00e9, %name% C:\\\\x\n").encode("utf-8"))
        scenario = os.path.join(self.dir, "enc.toml")
        write(scenario, textwrap.dedent("""
            [[input]]
            text = "Zo\u00eb"
            [[file_dialog]]
            path = 'C:\\data\\x.txt'
            [[expect.typed]]
            window = ""
            text = "Zo\u00eb M\u00fcller 5 \u20acA\u00e9\u00e9"
            [[expect.file]]
            path = 'C:\\script\\out.txt'
            contents = "M\u00fcller"
            [[expect.box]]
            title = "Caf\u00e9"
            text = 'Zo\u00eb C:\\x'
        """), "w")
        result = self.run_sim(script, "--scenario", scenario, "--keep")
        self.assertEqual(0, result.returncode, result.stdout + result.stderr)
        self.assertIn("line   2 (editor line 4): Send, Zo\u00eb", result.stdout)
        self.assertIn('typed  "Zo\u00eb M\u00fcller 5 \u20acA\u00e9\u00e9"', result.stdout)
        self.assertIn('box    "Caf\u00e9" [OK] -> OK: "Zo\u00eb C:\\x"', result.stdout)
        self.assertIn('dialog input "Ask" ("Name?") -> "Zo\u00eb"', result.stdout)
        self.assertIn('dialog file dialog "Select File" -> "C:\\data\\x.txt"', result.stdout)
        kept = result.stdout.split("sandbox kept: ")[1].split()[0]
        with open(os.path.join(kept, "c", "script", "out.txt"), "rb") as f:
            self.assertEqual(b"M\xfcller", f.read())  # Windows-1252, as the program writes
        subprocess.run(["rm", "-rf", kept])
        events = [json.loads(l) for l in self.run_sim(script, "--json", "--scenario",
                                                      scenario).stdout.splitlines()]
        line = next(e for e in events if e["event"] == "line")
        self.assertEqual((2, 4), (line["line"], line["editor_line"]))
        self.assertEqual([], [e for e in events if "time" not in e])
        typed = next(e for e in events if e["event"] == "typed")
        self.assertEqual("Zo\u00eb M\u00fcller 5 \u20acA\u00e9\u00e9", typed["text"])

    def test_encoding_option_and_refusals(self):
        cyrillic = self.raw_script("MsgBox, 0, T, \u0434\n".encode("utf-8"), "cyr.aut")
        result = self.run_sim(cyrillic, "--encoding", "1251", "--json")
        box = next(json.loads(l) for l in result.stdout.splitlines() if '"box"' in l)
        self.assertEqual("\u0434", box["text"])
        cases = [
            ("MsgBox, 0, T, \u4e2d\n".encode("utf-8"), [], 2,
             ":1:15: the character U+4E2D has no place in code page 1252"),
            ("\ufeffSleep, 1\r\n".encode("utf-16-le"), [], 2,
             "UTF-16 (little-endian) text with a byte-order mark"),
            ("Sleep, 1\r\n".encode("utf-16-le"), [], 2,
             "UTF-16 (little-endian) text without a byte-order mark"),
            ("Sleep, 1\r\n".encode("utf-32-be"), [], 2,
             "UTF-32 (big-endian) text without a byte-order mark"),
            (b"Sleep, 1\n", ["--encoding", "klingon"], 64, "--encoding takes a code page"),
            ("Sleep, 1\nSend, \u8868n\n".encode("utf-8"), ["--encoding", "932"], 0,
             ":2:7: warning: a double-byte character's second byte reads as '\\'"),
        ]
        for data, options, code, message in cases:
            with self.subTest(message=message):
                result = self.run_sim(self.raw_script(data), *options)
                self.assertEqual(code, result.returncode, result.stdout + result.stderr)
                self.assertIn(message, result.stderr)


class CommandLineTest(SimTest):
    def test_refusals_and_exit_codes(self):
        good = self.script("Exit, 5\n")
        broken = self.script("Sendd, x\n", "broken.aut")
        binary = os.path.join(self.dir, "binary.aut")
        write(binary, b"\x7fELF\x00\x01\x02", "wb")
        foreign = os.path.join(self.dir, "foreign.exe")
        write(foreign, b"MZ\x90\x00" + bytes(200), "wb")
        cases = [
            ([good], 5, ""),
            (["--quiet", good], 5, ""),
            ([good, "--quiet"], 5, ""),
            ([broken, "--quiet"], 2, ""),
            ([self.dir], 2, "is a directory, not a script"),
            ([binary], 2, "is not a text file"),
            ([foreign], 2, "carries no script (not made by parvelc)"),
            ([good, "--time-limit", "abc"], 64, "--time-limit"),
            ([good, "--time-limit", "-5"], 64, "--time-limit"),
            ([good, "--window-at", "soon:X"], 64, "--window-at takes MS:TITLE"),
            ([good, "--map", "C:=/"], 64, "C: is the sandbox's own drive"),
            ([good, "--map", "D:=/no/such/dir"], 64, "not a directory"),
            ([good, "--bogus"], 64, "--bogus"),
            ([good, good], 64, "not expected"),
            ([os.path.join(self.dir, "missing.aut")], 2, "cannot find the script"),
            ([good, "--scenario", self.dir], 64, "cannot read the scenario"),
            (["/dev/zero"], 2, "/dev/zero is not a regular file"),
        ]
        for args, code, message in cases:
            with self.subTest(args=args):
                result = self.run_sim(*args)
                self.assertEqual(code, result.returncode, result.stdout + result.stderr)
                self.assertIn(message, result.stderr)

    def test_a_dash_reads_the_script_from_standard_input(self):
        env = dict(os.environ, TMPDIR=self.sandboxes)
        result = subprocess.run(
            [SIM, "-", "--json"], input="MsgBox, 0, T, %A_SCRIPTNAME%\n"
            "IfNotExist, C:\\\\script\\\\stdin.aut, Exit, 9\n", capture_output=True, text=True,
            env=env, timeout=60)
        self.assertEqual(0, result.returncode, result.stdout + result.stderr)
        box = next(json.loads(l) for l in result.stdout.splitlines() if '"box"' in l)
        self.assertEqual("stdin.exe", box["text"])  # the program stdin.aut stands for

    def test_a_signal_ends_the_run_and_removes_its_sandbox(self):
        import signal
        import time
        path = self.script("""
            SetBatchLines, 32767
            FileAppend, x, made.txt
            Start:
            Goto, Start
        """)
        for number, code in ((signal.SIGINT, 130), (signal.SIGTERM, 143)):
            with self.subTest(signal=number):
                env = dict(os.environ, TMPDIR=self.sandboxes)
                run = subprocess.Popen([SIM, path, "--quiet"], stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE, text=True, env=env)
                deadline = time.monotonic() + 10
                while not os.listdir(self.sandboxes) and time.monotonic() < deadline:
                    time.sleep(0.02)
                time.sleep(0.2)
                run.send_signal(number)
                out, err = run.communicate(timeout=30)
                self.assertEqual(code, run.returncode, out + err)
                self.assertIn("stopped by " + number.name, out)
                self.assertIn("created  C:\\script\\made.txt", out)
                self.assertEqual([], os.listdir(self.sandboxes))

    def test_version_help_and_script_words(self):
        self.assertRegex(self.run_sim("--version").stdout, r"^parvel-sim \d+\.\d+\n$")
        self.assertIn("docs/reference.md", self.run_sim("--help").stdout)
        path = self.script("MsgBox, 0, W, %0%:%1%:%2%\n")
        result = self.run_sim(path, "--json", "--", "one", "two words")
        box = next(json.loads(l) for l in result.stdout.splitlines() if '"box"' in l)
        self.assertEqual("2:one:two words", box["text"])

    def test_program_made_by_parvelc_runs_its_script_and_files(self):
        runtime = os.path.join(self.dir, "runtime.exe")
        write(runtime, b"MZ" + bytes(62), "wb")
        write(os.path.join(self.dir, "inside.txt"), "carried text\n")
        script = self.script("""
            FileInstall, inside.txt, C:\\\\script\\\\out.txt
            FileReadLine, line, out.txt, 1
            MsgBox, 0, Got, %line%
        """, "carry.aut")
        program = os.path.join(self.dir, "carry.exe")
        made = subprocess.run([PARVELC, script, "--runtime", runtime, "-o", program],
                              capture_output=True, text=True)
        self.assertEqual(0, made.returncode, made.stderr)
        os.remove(os.path.join(self.dir, "inside.txt"))
        result = self.run_sim(program, "--json")
        self.assertEqual(0, result.returncode, result.stdout + result.stderr)
        self.assertNotIn("FileInstall takes its files", result.stdout)
        from_script = self.run_sim(script, "--quiet")
        self.assertIn("note: FileInstall takes its files out of the program parvelc makes",
                      from_script.stdout)
        box = next(json.loads(l) for l in result.stdout.splitlines() if '"box"' in l)
        self.assertEqual("carried text", box["text"])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--sim", required=True)
    parser.add_argument("--parvelc", required=True)
    options, rest = parser.parse_known_args()
    SIM, PARVELC = options.sim, options.parvelc
    unittest.main(argv=[sys.argv[0], *rest])
