#!/usr/bin/python3
"""Checks that the tools' headers are included one way: from the source root.

Usage: check_tools_includes.py ROOT

Every quoted include of a header that lives in tools/ is written from the
source root ("tools/parvelc/pe_image.h"), in tools/ and in tests/ alike;
the source root is on every target's include path. A name that reaches a
tools/ header another way (beside the including file, or from tools/) is
reported with its file and line; the exit status is 1 when there is any.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SUFFIXES = (".h", ".cpp", ".inc")


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else ".")
    tools = os.path.join(root, "tools")
    problems = []
    checked = 0
    for top in ("tools", "tests"):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SUFFIXES):
                    continue
                path = os.path.join(folder, name)
                checked += 1
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, text in enumerate(f, 1):
                        m = INCLUDE.match(text)
                        if not m or m.group(1).startswith("tools/"):
                            continue
                        for base in (folder, tools):
                            target = os.path.normpath(os.path.join(base, m.group(1)))
                            if target.startswith(tools + os.sep) and os.path.isfile(target):
                                relative = os.path.relpath(target, root).replace(os.sep, "/")
                                shown = os.path.relpath(path, root).replace(os.sep, "/")
                                problems.append(f'{shown}:{number}: includes "{m.group(1)}": '
                                                f'write "{relative}"')
                                break
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"check_tools_includes: {checked} files include the tools' headers from the root")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
