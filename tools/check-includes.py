#!/usr/bin/python3
"""Checks that every file below src/ includes only what its layer may see.

Usage: check-includes.py [SRC_DIR]   (default: the src/ beside tools/)

A quoted include names a folder ("interp/text.h" is in interp, and
"platform/sim/sim.h" in platform/sim); an angle-bracket include is a system
header. Each folder of src/ has a row below: the folders it may include and
which system headers. A file in a folder without a row is an error too, so
that a new folder gets its rule. The includes between folders must also form
no cycle (format and lang, one library, count as one folder; the program's
entry, the one file allowed to include the host, takes no part). Prints one
line per broken rule (file, line, include, rule) or cycle and exits 1 when
there is any.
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


# The layers from the top down: a folder may include itself and what lies
# below it, nothing above. The same table is in docs/architecture.md
# ("Layers"). "handlers" holds the handler table, the one file that sees
# every command family; "resources" holds the resource ids, numbers shared
# with the resource script.
ORDER = ["host", "handlers", "commands", "window", "interp", "input", "package"]
BELOW_CORE = ("format", "lang", "platform", "resources")

RULES = {
    folder: (may(*ORDER[index:], *BELOW_CORE), C_LIBRARY) for index, folder in enumerate(ORDER)
}
RULES.update({
    # format and lang are one library: the archive format and the language's
    # text rules, shared with the compiler.
    "format": (may("format", "lang"), C_LIBRARY),
    "lang": (may("format", "lang"), C_LIBRARY),
    # The seam's headers; desktop.h takes the tray callback's message id
    # from the resource ids.
    "platform": (may("platform", "resources"), C_LIBRARY),
    "platform/win32": (may("platform", "resources"), ANY),
    "platform/sim": (may("platform", "platform/sim", "resources"), ANY),
})

# The Windows program's entry is the top of the program: it composes it.
EXCEPTIONS = {
    "platform/win32/entry.cpp": {"host"},
}
# Folders that are one library and may include each other: taken as one
# folder when the check looks for cycles.
ONE_LIBRARY = {"format": "format+lang", "lang": "format+lang"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".inc")


def folder_of(path):
    """The folder of a path below src/: 'host', 'platform', 'platform/sim'."""
    parts = path.split("/")[:-1]
    if parts[:1] == ["platform"] and len(parts) > 1:
        return "/".join(parts[:2])
    return parts[0] if parts else ""


def check_file(src, relative, problems, edges):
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
        if target not in extra:
            edges.setdefault((node_of(folder), node_of(target)), f"src/{relative}:{number}")
        if target in folders or target in extra:
            continue
        allowed = ", ".join(sorted(folders | extra))
        problems.append(f'src/{relative}:{number}: includes "{name}": '
                        f"{folder} may include only {allowed}")


def node_of(folder):
    return ONE_LIBRARY.get(folder, folder)


def find_cycle(edges):
    """A cycle of folders as a list [a, b, ..., a], or None."""
    graph = {}
    for (source, target) in edges:
        if source != target:
            graph.setdefault(source, set()).add(target)
    state = {}  # 1: on the current path, 2: done
    path = []

    def visit(node):
        state[node] = 1
        path.append(node)
        for following in sorted(graph.get(node, ())):
            if state.get(following) == 1:
                return path[path.index(following):] + [following]
            if following not in state:
                found = visit(following)
                if found:
                    return found
        path.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main(argv):
    src = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    src = os.path.normpath(src)
    if not os.path.isdir(src):
        print(f"check-includes: no folder {src}", file=sys.stderr)
        return 2
    problems = []
    edges = {}
    checked = 0
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            relative = os.path.relpath(os.path.join(root, name), src).replace(os.sep, "/")
            check_file(src, relative, problems, edges)
            checked += 1
    cycle = find_cycle(edges)
    if cycle:
        steps = ", ".join(f"{a} -> {b} ({edges[(a, b)]})" for a, b in zip(cycle, cycle[1:]))
        problems.append(f"cycle between folders: {steps}")
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-includes: {len(problems)} include(s) break the layer rules", file=sys.stderr)
        return 1
    print(f"check-includes: {checked} files keep to their layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
