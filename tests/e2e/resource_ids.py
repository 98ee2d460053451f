"""The program's own ids (resources, menu items, its window message), read
from resources/resource_ids.h, the file that the resource script and the
code share, so that the end-to-end cases write none of the numbers again.

    from resource_ids import IDS
    IDS["ID_TRAY_EXIT"]  # 40002
"""
import os
import re

HEADER = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                      "resources", "resource_ids.h")

_DEFINE = re.compile(r"^\s*#\s*define\s+([A-Za-z_][A-Za-z0-9_]*)\s+(0[xX][0-9A-Fa-f]+|[0-9]+)\b")


def read_ids(path=HEADER):
    """Every '#define NAME NUMBER' of the header (decimal or hexadecimal)."""
    ids = {}
    with open(path, encoding="ascii") as header:
        for line in header:
            match = _DEFINE.match(line)
            if match:
                ids[match.group(1)] = int(match.group(2), 0)
    if not ids:
        raise RuntimeError(f"no ids found in {path}")
    return ids


IDS = read_ids()
