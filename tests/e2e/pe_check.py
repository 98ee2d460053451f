#!/usr/bin/python3
"""An independent look at a program that parvelc made, with pefile (the
Debian package python3-pefile, for /usr/bin/python3).

Usage: pe_check.py PROGRAM EXPECT-JSON

EXPECT-JSON may hold: "strings" (version strings that must read so),
"file_version" and "product_version" ([a, b, c, d]), "icon_sizes" (the
[width, height] of each image of the main icon group, IDI_PARVEL, in order), "level" (the
manifest's requested execution level: read as XML, the manifest must ask
for exactly one, this one, in one trustInfo), "dpi" (the text of
each dpiAware and dpiAwareness element, which must stay), "budget" (the most bytes the image,
without the archive behind it, may take). Always checked: the file parses,
its checksum is right, .rsrc is the last section and the resource
directory names it, SizeOfImage covers the last section, and it imports
nothing but the system's own DLLs. Prints the faults and exits 1 on any.
"""
import json
import sys
from xml.etree import ElementTree

import pefile

from resource_ids import IDS

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "comdlg32.dll",
               "advapi32.dll", "msvcrt.dll"}


def resource(pe, type_id, name_id):
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id != type_id:
            continue
        for name in kind.directory.entries:
            if name.id == name_id:
                entry = name.directory.entries[0].data.struct
                return pe.get_data(entry.OffsetToData, entry.Size)
    return None


def main():
    path, expect = sys.argv[1], json.loads(sys.argv[2])
    pe = pefile.PE(path)
    faults = []
    if not pe.verify_checksum():
        faults.append("the checksum is wrong")
    last = pe.sections[-1]
    if last.Name.rstrip(b"\0") != b".rsrc":
        faults.append(f"the last section is {last.Name!r}")
    directory = pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]]
    if directory.VirtualAddress != last.VirtualAddress or directory.Size > last.Misc_VirtualSize:
        faults.append("the resource directory does not name the last section")
    alignment = pe.OPTIONAL_HEADER.SectionAlignment
    end = (last.VirtualAddress + last.Misc_VirtualSize + alignment - 1) // alignment * alignment
    if pe.OPTIONAL_HEADER.SizeOfImage != end:
        faults.append(f"SizeOfImage {pe.OPTIONAL_HEADER.SizeOfImage:#x}, expected {end:#x}")
    dlls = {entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT}
    if not dlls <= SYSTEM_DLLS:
        faults.append(f"imports {sorted(dlls - SYSTEM_DLLS)}")
    image_size = last.PointerToRawData + last.SizeOfRawData
    if "budget" in expect and image_size > expect["budget"]:
        faults.append(f"the image is {image_size} bytes, over {expect['budget']}")

    strings = {}
    for info in getattr(pe, "FileInfo", [[]])[0]:
        for table in getattr(info, "StringTable", []):
            strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    for key, value in expect.get("strings", {}).items():
        if strings.get(key) != value:
            faults.append(f"{key} is {strings.get(key)!r}, expected {value!r}")
    fixed = pe.VS_FIXEDFILEINFO[0]
    for name, high, low in (("file_version", fixed.FileVersionMS, fixed.FileVersionLS),
                            ("product_version", fixed.ProductVersionMS, fixed.ProductVersionLS)):
        got = [high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF]
        if name in expect and got != expect[name]:
            faults.append(f"{name} is {got}, expected {expect[name]}")
    if "icon_sizes" in expect:
        group = resource(pe, 14, IDS["IDI_PARVEL"])
        sizes = []
        if group:
            for i in range(int.from_bytes(group[4:6], "little")):
                width, height = group[6 + i * 14], group[7 + i * 14]
                sizes.append([width or 256, height or 256])
        if sizes != expect["icon_sizes"]:
            faults.append(f"icon group IDI_PARVEL has {sizes}, expected {expect['icon_sizes']}")
    if "level" in expect or "dpi" in expect:
        try:
            root = ElementTree.fromstring(resource(pe, 24, 1) or b"")
        except ElementTree.ParseError as error:
            root = None
            faults.append(f"the manifest is not XML: {error}")
        elements = list(root.iter()) if root is not None else []

        def named(local):
            return [e for e in elements if e.tag.rsplit("}", 1)[-1] == local]
        if "level" in expect:
            levels = [e.get("level") for e in named("requestedExecutionLevel")]
            if levels != [expect["level"]] or len(named("trustInfo")) != 1:
                faults.append(f"execution levels {levels} in {len(named('trustInfo'))} trustInfo, "
                              f"expected [{expect['level']!r}] in one")
        for local, text in expect.get("dpi", {}).items():
            got = [e.text for e in named(local)]
            if got != [text]:
                faults.append(f"{local} is {got}, expected [{text!r}]")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
