#!/bin/bash
# The main job, end to end on a fresh machine: installs what is needed,
# builds the runtime for Windows and runs the end-to-end cases under Wine on
# a virtual display, printing what happened.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)" >/dev/null
echo "runtime: build/win32/parvel.exe, $(stat -c %s build/win32/parvel.exe) bytes"
python3 tests/e2e/run_e2e.py --build-dir build/win32
