#!/bin/bash
# Runs clang-tidy (the checks of .clang-tidy) over the native sources with
# the dev preset's compile_commands.json (it configures the preset first,
# so that the database names every file of the tree).
# Every finding is an error; ends with "tidy: clean" or the findings.
#   tools/tidy.sh [FOLDER...]    default: src tools tests
# Takes PARVEL_JOBS files at once (default: one a core). Not part of
# tools/test-all.sh: it takes about a minute of every core.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${PARVEL_JOBS:-$(nproc)}
runner=$(command -v run-clang-tidy || command -v run-clang-tidy-14) || {
    echo "tidy: run-clang-tidy not found (Debian's clang-tidy package has it)" >&2
    exit 69
}
mkdir -p build
cmake --preset dev >build/dev-configure.log 2>&1 || {
    tail -20 build/dev-configure.log
    exit 1
}
folders=("$@")
[ ${#folders[@]} -gt 0 ] || folders=(src tools tests)
pattern="$root/($(IFS='|'; echo "${folders[*]%/}"))/"
log=build/dev/tidy.log
"$runner" -p build/dev -j "$jobs" -quiet "$pattern" >"$log" 2>&1
status=$?
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^/.*: (warning|error): ' | sort -u)
if [ "$status" -ne 0 ] || [ -n "$findings" ]; then
    echo "${findings:-$(tail -20 "$log")}"
    echo "tidy: $(echo "$findings" | grep -c .) findings (log: $log)"
    exit 1
fi
echo "tidy: clean"
