#!/usr/bin/python3
"""The runtime and parvel-spy declare the same DPI awareness in their
manifests, so that the coordinates the spy shows are the ones a script's
mouse commands use.

Usage: check_dpi_awareness.py RUNTIME.exe SPY.exe
"""
import re
import sys

import pefile

RT_MANIFEST = 24


def awareness(path):
    pe = pefile.PE(path)
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id != RT_MANIFEST:
            continue
        for name in kind.directory.entries:
            for language in name.directory.entries:
                data = language.data.struct
                text = pe.get_data(data.OffsetToData, data.Size).decode("utf-8")
                found = {element: re.search(rf"<{element}\b[^>]*>([^<]*)</{element}>", text)
                         for element in ("dpiAware", "dpiAwareness")}
                return {k: v.group(1).strip() for k, v in found.items() if v}
    return {}


def main():
    runtime, spy = awareness(sys.argv[1]), awareness(sys.argv[2])
    print(f"runtime: {runtime}\nspy:     {spy}")
    if not runtime.get("dpiAware") or not runtime.get("dpiAwareness"):
        print("the runtime declares no DPI awareness")
        return 1
    if runtime != spy:
        print("the runtime and the spy declare different DPI awareness")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
