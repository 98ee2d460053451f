#!/bin/bash
# The control benchmark under Wine: finding a control by name and reading
# its text in a window of 1,000 controls, the named one last, beside a C
# probe doing EnumChildWindows + WM_GETTEXT over all of them, in one run
# (tools/bench_controls.py). Figures go in docs/performance.md. Not part of
# the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ -z "${DISPLAY:-}" ]; then
    exec bash tools/with-display.sh bash "$root/tools/bench-controls.sh" "$@"
fi
jobs=${PARVEL_JOBS:-$(nproc)}
cmake --preset native >/dev/null
cmake --build build/native -j "$jobs" --target parvelc >/dev/null
cmake --preset win32 >/dev/null
cmake --build build/win32 -j "$jobs" --target parvel >/dev/null
mkdir -p build/bench-controls
i686-w64-mingw32-gcc -O2 -s -Wall -Wextra -o build/bench-controls/control_bench.exe \
    tests/bench/wine/control_bench.c -luser32
export WINEDEBUG=-all WINEPREFIX="$root/build/wineprefix-bench"
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
}
trap cleanup EXIT
tools/wine-prefix.sh "$WINEPREFIX"
wineserver -p >/dev/null 2>&1
/usr/bin/python3 tools/bench_controls.py
