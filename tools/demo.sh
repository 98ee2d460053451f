#!/bin/bash
# The main job, end to end on a fresh machine: installs what is needed,
# builds the compiler and the 32-bit runtime, compiles examples/demo.aut
# into build/demo/demo.exe, runs it under Wine on a virtual display with
# Notepad open, and prints what happened: the exit code, the text the demo
# typed into Notepad and what it left on the clipboard. A screenshot goes to
# build/demo/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
tools/install-deps.sh
# The demo runs on a virtual display: the script runs again on one of its
# own, which tools/with-display.sh names in PARVEL_E2E_DISPLAY.
if [ -z "${PARVEL_E2E_DISPLAY:-}" ]; then
    exec bash tools/with-display.sh bash "$root/tools/demo.sh" "$@"
fi
jobs=${PARVEL_JOBS:-$(nproc)}  # compilers at once (default: one a core)
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs" --target parvelc >/dev/null
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs" --target parvel wintool >/dev/null
echo "runtime: build/win32/parvel.exe, $(stat -c %s build/win32/parvel.exe) bytes"

demo="$root/build/demo"
mkdir -p "$demo"
build/native/tools/parvelc examples/demo.aut -o "$demo/demo.exe" --runtime build/win32/parvel.exe

# A Wine prefix of the demo's own, on the display of this run.
display=$PARVEL_E2E_DISPLAY
export WINEPREFIX="$demo/wineprefix" WINEDEBUG=-all DISPLAY="$display"
out="$demo/wintool.out"
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
}
trap cleanup EXIT

# No window manager here: unmanaged windows need not wait for one
# (tools/wine-prefix.sh). And the demo program is told it runs on Windows
# XP, the newest system the runtime knows by name (Wine would otherwise
# report a later one, which the runtime calls WIN_NT4).
tools/wine-prefix.sh "$WINEPREFIX"
wine reg add 'HKCU\Software\Wine\AppDefaults\demo.exe' /v Version /t REG_SZ /d winxp /f >/dev/null 2>&1
wineserver -k >/dev/null 2>&1 || true
wineserver -w
wineserver -p

# Wine's background programs keep any pipe they inherit open, so wintool
# writes to a file.
wintool() {
    local rc=0
    wine build/win32/tests/wintool.exe "$@" >"$out" 2>/dev/null || rc=$?
    cat "$out"
    return $rc
}
wintool clipboard-set "(the demo has not written the clipboard)" >/dev/null
wine notepad >/dev/null 2>&1 &
wintool wait --title "Untitled - Notepad" --timeout 30000 >/dev/null ||
    { echo "demo: Notepad did not start" >&2; exit 1; }

echo "running: demo.exe \"Parvel fan\" (it waits for Notepad, activates it and types)"
wine "$demo/demo.exe" "Parvel fan" >/dev/null 2>&1 &
demo_pid=$!

# When the demo has retitled Notepad it sleeps a few seconds: show its
# main window (a double-click on its tray icon) and take the picture.
if wintool wait --title "Parvel demo - done" --timeout 60000 >/dev/null; then
    main=$(wintool wait --class Parvel --timeout 5000 | cut -f1)
    tray=$(python3 -c 'import sys; sys.path.insert(0, "tests/e2e")
from resource_ids import IDS; print(IDS["MSG_TRAY_CALLBACK"])')
    wintool post "0x$main" "$tray" 0 515 >/dev/null  # a double-click (0x0203) on the tray icon
    sleep 1
    xwd -root -silent -display "$display" | convert xwd:- "png:$demo/screenshot.png"
    echo "screenshot: build/demo/screenshot.png"
    echo "Parvel's window shows:"
    wintool children "0x$main" | cut -f6- | sed 's/\\r\\n/ | /g; s/^/  /'
else
    echo "demo: Notepad was never retitled by the demo"
fi

code=0
wait "$demo_pid" || code=$?
echo "exit code: $code"
echo "clipboard: $(wintool clipboard-get)"
notepad=$(wintool wait --class Notepad --timeout 2000 | cut -f1 || true)
if [ -n "$notepad" ]; then
    echo "typed into Notepad:"
    wintool children "0x$notepad" | awk -F'\t' '$2 == "Edit" { print $6 }' |
        sed 's/\\r\\n/\n/g' | sed 's/^/  | /'
fi
[ "$code" -eq 0 ]
