#!/usr/bin/python3
"""Neovim (Debian 12's 0.7.2, headless) as a real client of parvelc --lsp.

Usage: neovim_test.py PARVELC WORK_DIR

Neovim opens a script with a misspelt command and starts the server with
vim.lsp.start_client and vim.lsp.buf_attach_client (neovim_client.lua);
this checks what Neovim itself received: the diagnostic (vim.diagnostic.get),
the labels completed after Goto, the hover of a command, and that the
diagnostic goes when the mistake is mended in the buffer.
"""
import json
import os
import shutil
import subprocess
import sys

SCRIPT = """; a script with a mistake
WinWait, Untitled - Notepad, , 10
Sned, Hello{ENTER}
Goto, Done
Done:
"""


def main():
    parvelc, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    nvim = shutil.which("nvim")
    if nvim is None:
        print("neovim is not installed (tools/install-deps.sh installs it)")
        return 1
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    script = os.path.join(work, "mistake.aut")
    with open(script, "w") as f:
        f.write(SCRIPT)
    result_path = os.path.join(work, "result.json")
    env = dict(os.environ, PARVELC=parvelc, PARVEL_SCRIPT=script, PARVEL_RESULT=result_path,
               XDG_CONFIG_HOME=work, XDG_DATA_HOME=work, XDG_STATE_HOME=work, XDG_CACHE_HOME=work)
    client = os.path.join(os.path.dirname(os.path.abspath(__file__)), "neovim_client.lua")
    run = subprocess.run([nvim, "--headless", "--clean", "-n", "-c", "luafile " + client],
                         env=env, cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                         timeout=120)
    if not os.path.exists(result_path):
        print("neovim wrote no result (exit %d): %s %s" % (run.returncode, run.stdout, run.stderr))
        return 1
    with open(result_path) as f:
        result = json.load(f)
    print(json.dumps(result, indent=1)[:3000])
    problems = []
    if not result.get("ok"):
        problems.append("the client script failed: %s" % result.get("problem"))
    diagnostics = result.get("diagnostics", [])
    wanted = [d for d in diagnostics if 'unknown command "Sned"' in d["message"]]
    if len(diagnostics) != 1 or not wanted:
        problems.append("expected the one diagnostic of Sned, got %s" % diagnostics)
    elif (wanted[0]["line"], wanted[0]["col"], wanted[0]["end_col"], wanted[0]["severity"]) != \
            (2, 0, 4, 1):
        problems.append("the diagnostic is not an error on line 3, columns 0 to 4: %s" % wanted[0])
    if result.get("completion") != ["Done"]:
        problems.append("the completion after Goto is %s, not the label Done" %
                        result.get("completion"))
    if "WinWait, title [, text [, seconds]]" not in result.get("hover", ""):
        problems.append("the hover of WinWait lacks its parameters: %r" % result.get("hover"))
    if result.get("mended_line") != "Send, Hello{ENTER}" or result.get("after_change") != 0:
        problems.append("after mending the line (%r), %s diagnostics remain" %
                        (result.get("mended_line"), result.get("after_change")))
    for problem in problems:
        print("FAIL " + problem)
    print("neovim client: %s" % ("passed" if not problems else "FAILED"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
