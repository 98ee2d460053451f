#!/usr/bin/python3
"""Checks that every file below src/ includes only what its layer may see.

Usage: check-includes.py [SRC_DIR]   (default: the src/ beside tools/)

A quoted include names a folder ("interp/text.h" is in interp, and
"platform/sim/sim.h" in platform/sim); an angle-bracket include is a system
header. Each folder of src/ has a row below: the folders it may include and
which system headers. A file in a folder without a row is an error too, so
that a new folder gets its rule. Prints one line per broken rule (file, line,
include, rule) and exits 1 when there is any.
"""

import os
import re
import sys

# The C library: the only system headers of the code that runs on every
# platform. The Windows, POSIX and C++ library headers belong to the
# platforms.
C_LIBRARY = {
    "assert.h", "ctype.h", "errno.h", "inttypes.h", "limits.h", "stdarg.h",
    "stddef.h", "stdint.h", "stdio.h", "stdlib.h", "string.h", "time.h",
}
ANY = None  # any system header


def may(*folders):
    return set(folders)


# folder -> (folders it may include, system headers it may include). The
# same table is in docs/architecture.md ("Layers"). "resources" holds the
# resource ids, numbers shared with the resource script.
RULES = {
    "host": (may("host", "interp", "window", "input", "commands", "package", "format", "lang",
                 "platform", "resources"), C_LIBRARY),
    "interp": (may("interp", "window", "input", "commands", "package", "format", "lang",
                   "platform", "resources"), C_LIBRARY),
    "window": (may("window", "input", "interp", "format", "lang", "platform", "resources"),
               C_LIBRARY),
    "input": (may("input", "interp", "format", "lang", "platform", "resources"), C_LIBRARY),
    "commands": (may("commands", "input", "interp", "package", "format", "lang", "platform",
                     "resources"), C_LIBRARY),
    "package": (may("package", "interp", "format", "lang", "platform", "resources"), C_LIBRARY),
    "format": (may("format", "lang"), C_LIBRARY),
    "lang": (may("format", "lang"), C_LIBRARY),
    # The seam's headers; desktop.h takes the tray callback's message id
    # from the resource ids.
    "platform": (may("platform", "resources"), C_LIBRARY),
    "platform/win32": (may("platform", "resources"), ANY),
    "platform/sim": (may("platform", "platform/sim", "resources"), ANY),
}

# The Windows program's entry is the top of the program: it composes it.
EXCEPTIONS = {
    "platform/win32/entry.cpp": {"host"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".inc")


def folder_of(path):
    """The folder of a path below src/: 'host', 'platform', 'platform/sim'."""
    parts = path.split("/")[:-1]
    if parts[:1] == ["platform"] and len(parts) > 1:
        return "/".join(parts[:2])
    return parts[0] if parts else ""


def check_file(src, relative, problems):
    folder = folder_of(relative)
    rule = RULES.get(folder)
    with open(os.path.join(src, relative), encoding="utf-8", errors="replace") as f:
        lines = f.readlines()
    if rule is None:
        problems.append(f"src/{relative}: folder '{folder or '.'}' has no include rule "
                        "(add one to tools/check-includes.py)")
        return
    folders, system = rule
    extra = EXCEPTIONS.get(relative, set())
    for number, text in enumerate(lines, 1):
        m = INCLUDE.match(text)
        if not m:
            continue
        kind, name = m.groups()
        if kind == "<":
            if system is not ANY and name not in system:
                problems.append(f"src/{relative}:{number}: includes <{name}>: "
                                f"{folder} may include only C library headers")
            continue
        target = folder_of(name)
        if target in folders or target in extra:
            continue
        allowed = ", ".join(sorted(folders | extra))
        problems.append(f'src/{relative}:{number}: includes "{name}": '
                        f"{folder} may include only {allowed}")


def main(argv):
    src = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    src = os.path.normpath(src)
    if not os.path.isdir(src):
        print(f"check-includes: no folder {src}", file=sys.stderr)
        return 2
    problems = []
    checked = 0
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            relative = os.path.relpath(os.path.join(root, name), src).replace(os.sep, "/")
            check_file(src, relative, problems)
            checked += 1
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-includes: {len(problems)} include(s) break the layer rules", file=sys.stderr)
        return 1
    print(f"check-includes: {checked} files keep to their layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
