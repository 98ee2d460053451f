#!/usr/bin/python3
"""Fails when a platform function has no contract test.

Every function declared in src/platform/<header>.h must be called in
tests/contract/<header>_contract_test.cpp by code that is built for both
the sim and Windows (not only inside an #ifdef/#ifndef _WIN32 block), so
that the same test holds both implementations to the same rule.

Usage: check_coverage.py PLATFORM_DIR CONTRACT_DIR
"""
import os
import re
import sys

# Functions whose contract test runs on one side only, and why. Keep this
# list short: every entry is a rule of the platform that one side never
# checks. (The sim's own test API lives in src/platform/sim/ and is no
# platform header, so it needs no entry here.)
ONE_SIDED = {
    # Under Wine a shutdown request ends every other program of the prefix
    # (the test runner's display and helpers included): tested on the sim.
    "RequestShutdown": "sim",
}

COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
DECLARATION = re.compile(r"^[A-Za-z_][\w:<>,\s*&]*?[\s*&]([A-Za-z_]\w*)\s*\(", re.S)
# Lines that hold parentheses without declaring a function: constants
# (their values may be casts) and aliases of function pointer types.
PARAMETER_FREE = re.compile(r"^\s*(constexpr|using|#)[^\n]*", re.M)
CONDITIONAL = re.compile(r"^\s*#\s*(if|ifdef|ifndef|elif|else|endif)\b(.*)$")


def declared_functions(header_text):
    """The names of the functions a header declares at namespace level."""
    names = []
    text = COMMENT.sub("", header_text)
    text = re.sub(r"^\s*#[^\n]*", "", text, flags=re.M)
    for statement in re.split(r"[;{}]", text):
        statement = statement.strip()
        if not statement or statement.startswith(("using ", "typedef ", "constexpr ", "struct ",
                                                  "enum ", "namespace ", "return ")):
            continue
        if "=" in statement.split("(", 1)[0]:
            continue
        match = DECLARATION.match(statement)
        if match:
            names.append(match.group(1))
    return names


def both_sided_code(source_text):
    """The code of a test file that is built on both sides, without comments."""
    kept = []
    stack = []  # for each open conditional: whether it depends on _WIN32
    for line in COMMENT.sub("", source_text).splitlines():
        match = CONDITIONAL.match(line)
        if match:
            word, rest = match.groups()
            if word.startswith("if"):
                stack.append("_WIN32" in rest)
            elif word == "endif" and stack:
                stack.pop()
            continue
        if not any(stack):
            kept.append(line)
    return "\n".join(kept)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    platform_dir, contract_dir = sys.argv[1], sys.argv[2]
    missing = []
    headers = sorted(name for name in os.listdir(platform_dir) if name.endswith(".h"))
    unreadable = []
    for header in headers:
        with open(os.path.join(platform_dir, header), encoding="utf-8") as stream:
            text = stream.read()
        functions = declared_functions(text)
        if not functions:
            # A header without functions holds only types and constants; one
            # with a parameter list that gave no name is beyond this reader.
            if "(" in PARAMETER_FREE.sub("", COMMENT.sub("", text)):
                unreadable.append(header)
            continue
        test_name = header[:-2] + "_contract_test.cpp"
        test_path = os.path.join(contract_dir, test_name)
        source = ""
        if os.path.exists(test_path):
            with open(test_path, encoding="utf-8") as stream:
                source = stream.read()
        everywhere = both_sided_code(source)
        for function in functions:
            word = re.compile(r"\b%s\b" % re.escape(function))
            if word.search(everywhere):
                continue
            if function in ONE_SIDED and word.search(COMMENT.sub("", source)):
                continue
            missing.append((function, header, test_name))
    for header in unreadable:
        print("src/platform/%s declares something this check cannot read" % header)
    for function, header, test_name in missing:
        print("platform function %s (src/platform/%s) has no contract test: call it in a test "
              "of tests/contract/%s that runs on both the sim and Windows" %
              (function, header, test_name))
    checked = sum(len(declared_functions(open(os.path.join(platform_dir, h),
                                              encoding="utf-8").read())) for h in headers)
    print("%d platform functions, %d without a contract test" % (checked, len(missing)))
    return 1 if missing or unreadable else 0


if __name__ == "__main__":
    sys.exit(main())
