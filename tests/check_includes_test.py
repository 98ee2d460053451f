#!/usr/bin/python3
"""The include check on small trees: each case is one file with one include;
the check must name the file, the line and the rule when the include breaks
its layer's row, and pass the tree when it does not. The trees of several
files test the search for cycles between folders.

Usage: check_includes_test.py TOOLS_DIR/check-includes.py
"""

import os
import subprocess
import sys
import tempfile

# (file below src/, its text, the expected report line or None for a pass)
CASES = [
    ("interp/a.cpp", '#include "host/host_window.h"\n',
     'src/interp/a.cpp:1: includes "host/host_window.h": interp may include only'),
    ("window/a.cpp", '// the finder\n#include "host/step_engine.h"\n',
     'src/window/a.cpp:2: includes "host/step_engine.h": window may include only'),
    ("package/a.cpp", '#include "window/window_match.h"\n',
     'src/package/a.cpp:1: includes "window/window_match.h": package may include only'),
    ("format/a.h", '#include "platform/files.h"\n',
     'src/format/a.h:1: includes "platform/files.h": format may include only format, lang'),
    ("lang/a.h", '#include "interp/interpreter.h"\n',
     'src/lang/a.h:1: includes "interp/interpreter.h": lang may include only format, lang'),
    ("platform/a.h", '#include "interp/text.h"\n',
     'src/platform/a.h:1: includes "interp/text.h": platform may include only'),
    ("platform/win32/a.cpp", '#include "host/startup.h"\n',
     'src/platform/win32/a.cpp:1: includes "host/startup.h": platform/win32 may include only'),
    ("interp/a.cpp", '#include "platform/sim/sim.h"\n',
     'src/interp/a.cpp:1: includes "platform/sim/sim.h": interp may include only'),
    ("commands/a.cpp", '#include <windows.h>\n',
     "src/commands/a.cpp:1: includes <windows.h>: commands may include only C library headers"),
    ("other/a.cpp", "int a;\n", "src/other/a.cpp: folder 'other' has no include rule"),
    # What the rows allow.
    ("platform/win32/entry.cpp", '#include "host/startup.h"\n#include <windows.h>\n', None),
    ("host/a.cpp", '#include "window/window_match.h"\n#include <string.h>\n', None),
    ("lang/a.h", '  #  include "format/archive.h"\n#include <stdint.h>\n', None),
    ("platform/sim/a.cpp", '#include "platform/sim/sim.h"\n#include <vector>\n', None),
]

# (files below src/ with their texts, the line the report must hold or None
# for a pass). A cycle also breaks a row (the rows only point down), but it
# is named as a cycle of its own, with the include of each step.
TREES = [
    ({"interp/a.cpp": '#include "window/b.h"\n', "window/b.h": '#include "interp/a.h"\n'},
     "cycle between folders: interp -> window (src/interp/a.cpp:1), "
     "window -> interp (src/window/b.h:1)"),
    ({"input/a.cpp": '#include "package/b.h"\n', "package/b.cpp": '#include "lang/c.h"\n',
      "lang/c.h": '#include "input/a.h"\n'},
     "cycle between folders: format+lang -> input (src/lang/c.h:1), "
     "input -> package (src/input/a.cpp:1), package -> format+lang (src/package/b.cpp:1)"),
    # format and lang are one library; the program's entry includes the host.
    ({"format/a.h": '#include "lang/b.h"\n', "lang/b.h": '#include "format/a.h"\n'}, None),
    ({"platform/win32/entry.cpp": '#include "host/startup.h"\n',
      "host/startup.cpp": '#include "platform/files.h"\n'}, None),
]


def run_check(script, files):
    with tempfile.TemporaryDirectory() as root:
        src = os.path.join(root, "src")
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(src, path)), exist_ok=True)
            with open(os.path.join(src, path), "w") as f:
                f.write(text)
        run = subprocess.run([sys.executable, script, src], capture_output=True, text=True)
        return run.returncode, run.stdout


def main(argv):
    script = argv[1]
    failures = 0
    for path, text, expected in CASES:
        code, said = run_check(script, {path: text})
        lines = said.splitlines()
        if expected is None:
            ok = code == 0
        else:
            ok = code == 1 and len(lines) == 1 and lines[0].startswith(expected)
        if not ok:
            failures += 1
            print(f"FAIL {path}: {text!r}: exit {code}, said {said!r}; expected {expected!r}")
    for files, expected in TREES:
        code, said = run_check(script, files)
        ok = code == 0 if expected is None else code == 1 and expected in said.splitlines()
        if not ok:
            failures += 1
            print(f"FAIL {sorted(files)}: exit {code}, said {said!r}; expected {expected!r}")
    total = len(CASES) + len(TREES)
    print(f"check_includes_test: {total - failures} of {total} cases pass")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
