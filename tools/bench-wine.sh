#!/bin/bash
# The real program's benchmarks: builds the runtime, the compiler and a
# small helper, then compiles and runs under Wine the line-throughput loop,
# a program that only exits, a 1 MB script and a WinWait on a window that a
# helper renames, each beside its reference (tools/bench_wine.py says
# which). Figures go in docs/performance.md. Not part of the tests.
#
#   tools/bench-wine.sh            BENCH_REPEATS=5 BENCH_TRIALS=20 by default
#
# Uses a virtual display of its own (tools/with-display.sh) unless DISPLAY
# is set, and a Wine
# prefix of its own (build/wineprefix-bench) in which X11 windows are not
# managed: without a window manager, Wine would otherwise wait 2 s whenever
# a managed window is hidden (twice in every run). The last figure is taken
# with Wine's default setting, to show that wait.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ -z "${DISPLAY:-}" ]; then
    exec bash tools/with-display.sh bash "$root/tools/bench-wine.sh" "$@"
fi
jobs=${PARVEL_JOBS:-$(nproc)}  # compilers at once (default: one a core)

cmake --preset native >/dev/null
cmake --build build/native -j "$jobs" --target parvelc make_corpus >/dev/null
# The sim's figure beside them, when Google Benchmark is installed.
cmake --build build/native -j "$jobs" --target interp_bench >/dev/null 2>&1 || true
cmake --preset win32 >/dev/null
cmake --build build/win32 -j "$jobs" --target parvel >/dev/null
mkdir -p build/bench-wine
i686-w64-mingw32-gcc -O2 -s -Wall -Wextra -o build/bench-wine/bench_helper.exe \
    tests/bench/wine/bench_helper.c -luser32

export WINEDEBUG=-all WINEPREFIX="$root/build/wineprefix-bench"
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
}
trap cleanup EXIT
# The one-line setting that removes the 2 s wait (see README).
tools/wine-prefix.sh "$WINEPREFIX"
wineserver -p >/dev/null 2>&1  # one server for every run, as on a desktop
/usr/bin/python3 tools/bench_wine.py
