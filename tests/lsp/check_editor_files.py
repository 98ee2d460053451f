#!/usr/bin/python3
"""Checks the editors' files a build made (BUILD/editors) as the editors
would read them.

Usage: check_editor_files.py EDITORS_DIR PARVEL_EDITOR_FILES PARVELC

- The VS Code extension: its manifest names the language (.aut files), its
  configuration and its grammar as VS Code resolves them (VS Code itself is
  not on these machines), the version is parvelc's.
- The TextMate grammar: every expression compiles, and lines tokenized the
  way a TextMate engine does it (at each place the earliest match, the
  first rule on a tie) get the scopes they should: every command of the
  table is a command, a misspelt one is not, labels, comments, variables,
  key names and escapes.
- The Vim syntax file: Neovim (headless) detects the file type of an .aut
  file from ftdetect/ and gives each place its syntax group.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

problems = []


def expect(condition, message):
    if not condition:
        problems.append(message)


def check_manifest(root, parvelc):
    vscode = os.path.join(root, "vscode")
    with open(os.path.join(vscode, "package.json")) as f:
        manifest = json.load(f)
    for field in ("name", "version", "publisher", "engines", "contributes"):
        expect(field in manifest, "package.json has no %r" % field)
    expect("vscode" in manifest.get("engines", {}), "package.json names no VS Code version")
    version = subprocess.run([parvelc, "--version"], capture_output=True, text=True).stdout
    expect(manifest.get("version", "").rsplit(".", 1)[0] in version,
           "the extension's version %r is not parvelc's (%r)" % (manifest.get("version"), version))
    languages = manifest["contributes"]["languages"]
    grammars = manifest["contributes"]["grammars"]
    expect(len(languages) == 1 and languages[0]["id"] == "parvel", "one language, parvel")
    expect(".aut" in languages[0].get("extensions", []), "the language takes .aut files")
    configuration = os.path.join(vscode, languages[0]["configuration"])
    with open(configuration) as f:
        expect(json.load(f)["comments"]["lineComment"] == ";", "comments start with ;")
    expect(len(grammars) == 1 and grammars[0]["language"] == "parvel",
           "one grammar, for the language parvel")
    with open(os.path.join(vscode, grammars[0]["path"])) as f:
        grammar = json.load(f)
    expect(grammar["scopeName"] == grammars[0]["scopeName"] == "source.parvel",
           "the grammar's scope name is the manifest's")
    return grammar


def rules_of(grammar, pattern):
    if "include" in pattern:
        name = pattern["include"]
        assert name.startswith("#"), name
        return rules_of(grammar, grammar["repository"][name[1:]])
    if "patterns" in pattern and "match" not in pattern:
        rules = []
        for inner in pattern["patterns"]:
            rules += rules_of(grammar, inner)
        return rules
    expect("begin" not in pattern, "a begin/end rule the check cannot follow")
    return [pattern]


def tokenize(rules, line):
    """The scope of each character of the line: TextMate's rule for a flat
    list of match rules."""
    scopes = [""] * len(line)
    pos = 0
    while pos < len(line):
        best = None
        for rule, expression in rules:
            found = expression.search(line, pos)
            if found and (best is None or found.start() < best[1].start()):
                best = (rule, found)
        if best is None or best[1].end() == best[1].start() and best[1].start() >= len(line):
            break
        rule, found = best
        if "name" in rule:
            for i in range(found.start(), found.end()):
                scopes[i] = rule["name"]
        for group, capture in rule.get("captures", {}).items():
            start, end = found.span(int(group))
            for i in range(max(start, 0), end):
                scopes[i] = capture["name"]
        pos = max(found.end(), found.start() + 1)
    return scopes


def check_grammar(grammar, commands, keys):
    rules = []
    for pattern in grammar["patterns"]:
        for rule in rules_of(grammar, pattern):
            try:
                rules.append((rule, re.compile(rule["match"])))
            except re.error as error:
                problems.append("the expression %r does not compile: %s" % (rule["match"][:80], error))

    def scope_at(line, word, occurrence=0):
        scopes = tokenize(rules, line)
        at = -1
        for _ in range(occurrence + 1):
            at = line.index(word, at + 1)
        return scopes[at]

    command = "keyword.other.command.parvel"
    for name in commands:
        for written in (name, name.lower(), "  " + name.upper()):
            expect(scope_at(written + ", x", name.upper() if written.startswith("  ") else written.strip()) == command,
                   "the grammar misses the command %s" % written.strip())
    cases = [
        ("Sleap, 100", "Sleap", ""),
        ("IfEqual, a, 1, Goto, Done", "Goto", command),
        ("Done:", "Done", "entity.name.label.parvel"),
        ("; Sleep, 100", "Sleep", "comment.line.semicolon.parvel"),
        ("[ADLIB]", "ADLIB", "entity.name.section.adlib.parvel"),
        ("MsgBox, 0, Year, %A_YEAR%", "A_YEAR", "variable.other.parvel"),
        ("Send, a{ENTER}b", "ENTER", "constant.language.key.parvel"),
        ("Send, {left 3}", "left", "constant.language.key.parvel"),
        ("Send, {!}", "!", "constant.character.key.parvel"),
        ("Send, {ENTR}", "ENTR", ""),
        ("FileDelete, C:\\\\temp", "\\", "constant.character.escape.parvel"),
        ("MsgBox, 0, Saved, to the file", "Saved", ""),
    ]
    for line, word, scope in cases:
        got = scope_at(line, word)
        expect(got == scope, "in %r, %r has the scope %r, not %r" % (line, word, got, scope))
    for key in keys:
        expect(scope_at("Send, {%s}" % key, key) == "constant.language.key.parvel",
               "the grammar misses the key name %s" % key)


VIM_SAMPLE = """; a comment, Sleep
Sleep, 100
sleap, 100
Start:
IfEqual, a, 1, Goto, Start
Send, a{ENTER}{!}%who%\\n
[ADLIB]
"""
VIM_PLACES = [  # line, column (from 1), group
    (1, 3, "parvelComment"), (2, 1, "parvelCommand"), (3, 1, ""), (4, 1, "parvelLabel"),
    (5, 16, "parvelCommand"), (6, 8, "parvelKey"), (6, 15, "parvelKeyChar"),
    (6, 18, "parvelVariable"), (6, 23, "parvelEscape"), (7, 2, "parvelAdlib"),
]


def check_vim(root):
    nvim = shutil.which("nvim")
    if nvim is None:
        problems.append("neovim is not installed (tools/install-deps.sh installs it)")
        return
    work = tempfile.mkdtemp()
    try:
        sample = os.path.join(work, "sample.aut")
        with open(sample, "w") as f:
            f.write(VIM_SAMPLE)
        out = os.path.join(work, "out.json")
        places = ",".join("{%d,%d}" % (line, col) for line, col, _ in VIM_PLACES)
        lua = ("local r = {ft = vim.bo.filetype, groups = {}} "
               "for _, p in ipairs({%s}) do "
               "table.insert(r.groups, vim.fn.synIDattr(vim.fn.synID(p[1], p[2], 1), 'name')) end "
               "local f = io.open('%s', 'w') f:write(vim.fn.json_encode(r)) f:close()" % (places, out))
        env = dict(os.environ, XDG_CONFIG_HOME=work, XDG_DATA_HOME=work, XDG_STATE_HOME=work)
        subprocess.run([nvim, "--headless", "--clean", "-n",
                        "--cmd", "set runtimepath^=" + os.path.join(root, "vim"),
                        "--cmd", "filetype on", "--cmd", "syntax on",
                        sample, "-c", "lua " + lua, "-c", "qall!"],
                       env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        with open(out) as f:
            result = json.load(f)
        expect(result["ft"] == "parvel", "Neovim takes sample.aut as %r, not parvel" % result["ft"])
        for (line, col, group), got in zip(VIM_PLACES, result["groups"]):
            expect(got == group, "Vim: line %d column %d is %r, not %r" % (line, col, got, group))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    root, generator, parvelc = sys.argv[1:4]
    commands = subprocess.run([generator, "--commands"], capture_output=True, text=True,
                              check=True).stdout.split()
    keys = subprocess.run([generator, "--keys"], capture_output=True, text=True,
                          check=True).stdout.split()
    expect(len(commands) >= 98 and len(keys) >= 60, "the tables' names could not be listed")
    grammar = check_manifest(root, parvelc)
    check_grammar(grammar, commands, keys)
    check_vim(root)
    for problem in problems[:40]:
        print("FAIL " + problem)
    print("editor files: %s (%d commands, %d key names)" %
          ("passed" if not problems else "%d problems" % len(problems), len(commands), len(keys)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
