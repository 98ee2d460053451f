#!/usr/bin/python3
"""Makes the language server's help texts from docs/reference.md.

Usage: make_reference_text.py REFERENCE.md OUT.cpp

The reference is the one text: a command's hover shows its section, a
built-in variable's hover its row of the table, and the completion of a
parameter's values offers the rows of the tables that list them. Nothing is
read at run time; the server carries what this script writes.
"""
import re
import sys


def cpp_string(text):
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ord(ch) < 0x20:
            out.append("\\x%02x" % ord(ch))
        elif ord(ch) > 0x7E:
            # UTF-8 bytes as octal escapes: no hex digit can run into them.
            out.append("".join("\\%03o" % b for b in ch.encode("utf-8")))
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


def sections(lines, marker):
    """(heading, body lines) of every heading that starts with `marker`."""
    found = []
    current = None
    for line in lines:
        if line.startswith("#"):
            if current is not None:
                found.append(current)
                current = None
            if line.startswith(marker) and not line.startswith(marker + "#"):
                current = (line[len(marker):].strip(), [])
            continue
        if current is not None:
            current[1].append(line)
    if current is not None:
        found.append(current)
    return found


def table_rows(body):
    rows = []
    for line in body:
        if not line.startswith("|") or set(line.replace("|", "").strip()) <= set("-: "):
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        rows.append(cells)
    return rows[1:] if rows else rows  # without the header row


def plain(cell):
    return cell.replace("`", "")


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as f:
        lines = f.read().split("\n")

    commands = []
    for name, body in sections(lines, "#### "):
        text = "\n".join(body).strip("\n")
        # The syntax line stands first; the server writes its own from the
        # parameter table, so the hover does not show it twice.
        text = re.sub(r"\A`[^`\n]*`\n+", "", text)
        commands.append((name, text.strip() + "\n"))

    chapters = dict(sections(lines, "## "))

    variables = []
    for cells in table_rows(chapters.get("Built-in variables", [])):
        if len(cells) < 2:
            continue
        for name in re.findall(r"`([^`]+)`", cells[0]):
            variables.append((name, plain(cells[1])))

    match_modes = []
    for cells in table_rows(chapters.get("Title match modes", [])):
        number = re.match(r"(\d+)", cells[0])
        if number and len(cells) >= 2:
            match_modes.append((number.group(1), "a window matches when its title " +
                                plain(cells[1])))

    box_types = []
    for cells in table_rows(chapters.get("Message box types and IfMsgBox answers", [])):
        if len(cells) == 3 and cells[1].isdigit():
            box_types.append((cells[1], "buttons: " + cells[0] + " (answers " + cells[2] + ")"))
        elif len(cells) == 2 and cells[1].isdigit():
            box_types.append((cells[1], cells[0]))

    registry = "\n".join(b for n, b in [(n, "\n".join(b)) for n, b in sections(lines, "### ")]
                         if n.startswith("Registry"))
    roots = list(dict.fromkeys(re.findall(r"\bHKEY_[A-Z_]+\b", registry)))
    types = list(dict.fromkeys(re.findall(r"\bREG_[A-Z_]+\b", registry)))

    out = []
    out.append("// Made by tools/parvel_lsp/make_reference_text.py from docs/reference.md.")
    out.append("// Do not edit: change the reference instead.")
    out.append('#include "tools/parvel_lsp/reference_text.h"')
    out.append("")
    out.append("namespace parvel_lsp {")
    out.append("")

    def table(name, rows):
        out.append("const ReferenceEntry %s[] = {" % name)
        for key, text in rows:
            out.append("    {%s, %s}," % (cpp_string(key), cpp_string(text)))
        out.append("};")
        out.append("const int %sCount = %d;" % (name, len(rows)))
        out.append("")

    table("kCommandHelp", commands)
    table("kVariableHelp", variables)
    table("kMatchModeValues", match_modes)
    table("kBoxTypeValues", box_types)
    table("kRootKeyValues", [(r, "registry root key") for r in roots])
    table("kRegistryTypeValues",
          [(t, "a 32-bit number" if t == "REG_DWORD" else "text") for t in types])
    out.append("const char kSendKeysHelp[] = %s;" %
               cpp_string("\n".join(chapters.get("Send key names and modifiers", [])).strip()
                          .split("```")[0].strip() + "\n"))
    out.append("")
    out.append("}  // namespace parvel_lsp")
    with open(target, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
