#!/bin/bash
# The interactive spy's idle cost: builds this tree's spy, the spy of main
# (the reference, from `git archive main`, in build/bench-spy/main) and a
# helper that opens 300 windows, then measures under Wine the processor
# time of each spy while the mouse rests over Task Manager, alone and with
# the 300 windows open (tools/bench_spy.py). Figures go in
# docs/performance.md. Not part of the tests.
#
#   tools/bench-spy.sh            BENCH_SECONDS=10 BENCH_REPEATS=3 by default
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ -z "${PARVEL_E2E_DISPLAY:-}" ]; then
    exec bash tools/with-display.sh bash "$root/tools/bench-spy.sh" "$@"
fi
jobs=${PARVEL_JOBS:-4}
cmake --preset native >/dev/null
cmake --build build/native -j "$jobs" --target parvelc >/dev/null
cmake --preset win32 >/dev/null
cmake --build build/win32 -j "$jobs" >/dev/null
mkdir -p build/bench-spy
i686-w64-mingw32-gcc -O2 -s -Wall -Wextra -o build/bench-spy/many_windows.exe \
    tests/bench/wine/many_windows.c -luser32 -mwindows
reference=build/bench-spy/main
if [ "$(cat "$reference/commit" 2>/dev/null)" != "$(git rev-parse main)" ]; then
    rm -rf "$reference" && mkdir -p "$reference"
    git archive main | tar -x -C "$reference"
    git rev-parse main >"$reference/commit"
fi
(cd "$reference" && cmake --preset win32 >/dev/null && cmake --build build/win32 -j "$jobs" --target parvel-spy >/dev/null)
# A prefix of its own, so that the end-to-end tests may run meanwhile.
export PARVEL_WINEPREFIX=$root/build/wineprefix-bench-spy
/usr/bin/python3 tools/bench_spy.py --build-dir build/win32 \
    --reference "$reference/build/win32/parvel-spy.exe" --crowd build/bench-spy/many_windows.exe
