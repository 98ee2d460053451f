#!/bin/bash
# Runs every test of Parvel: native unit and contract tests on the
# simulated desktop (also built with the address, undefined-behaviour and
# leak sanitizers), and for both Windows builds the contract tests, the
# import check and the end-to-end cases under Wine on a virtual display.
# On a fresh machine it first installs what it needs (as root). Runs beside
# other runs on one machine (each in its own clone): the display is one of
# its own (tools/with-display.sh), the Wine prefix is the clone's.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

tools/install-deps.sh || exit 1
# The Windows tests need a display: the script runs again on a virtual one
# of its own, which tools/with-display.sh names in PARVEL_E2E_DISPLAY.
if [ -z "${PARVEL_E2E_DISPLAY:-}" ]; then
    exec bash tools/with-display.sh bash "$root/tools/test-all.sh" "$@"
fi

# PARVEL_JOBS: how many compilers (in each of the two builds that run at
# once) and tests run at once; by default one a core.
jobs=${PARVEL_JOBS:-$(nproc)}
# Every build here treats warnings as errors.
build() {
    cmake --preset "$1" -DPARVEL_WERROR=ON >"build-$1.log" 2>&1 &&
        cmake --build --preset "$1" -j "$jobs" >>"build-$1.log" 2>&1
}
mkdir -p build
rm -f build/sanitize-tests.log
# The sanitizer run needs neither Wine nor the display: it builds and runs
# beside the rest, and is counted at the end.
(cmake --preset sanitize -DPARVEL_WERROR=ON >build/sanitize.log 2>&1 &&
    cmake --build --preset sanitize -j "$jobs" >>build/sanitize.log 2>&1 &&
    ctest --preset sanitize -j "$jobs" >build/sanitize-tests.log 2>&1) &
sanitize_pid=$!
for target in native win32 win64; do
    echo "== building $target"
    if ! build "$target"; then
        tail -40 "build-$target.log"
        echo "build of $target failed"
        echo "0 passed, 1 failed"
        exit 1
    fi
    mv "build-$target.log" "build/$target.log"
done

# One Wine prefix for every Windows test, on the display of this run.
export PARVEL_WINEPREFIX="$root/build/wineprefix"
cleanup() {
    WINEPREFIX="$PARVEL_WINEPREFIX" wineserver -k >/dev/null 2>&1
}
trap cleanup EXIT
export DISPLAY="$PARVEL_E2E_DISPLAY" WINEDEBUG=-all
tools/wine-prefix.sh "$PARVEL_WINEPREFIX" || {
    echo "the Wine prefix could not be made"
    echo "0 passed, 1 failed"
    exit 1
}

passed=0
failed=0
count() {  # adds the totals of a ctest run
    local summary
    summary=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -1)
    if [ -z "$summary" ]; then failed=$((failed + 1)); return; fi
    local bad total
    bad=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
    total=$(echo "$summary" | sed -E 's/.* failed out of ([0-9]+).*/\1/')
    passed=$((passed + total - bad))
    failed=$((failed + bad))
}
for target in native win32 win64; do
    echo "== testing $target"
    ctest --preset "$target" -j "$jobs" 2>&1 | tee "build/$target-tests.log" | grep -E 'tests passed|\*\*\*Failed|\(Failed\)|FAIL '
    count "build/$target-tests.log"
done

echo "== testing native with the sanitizers"
wait "$sanitize_pid"
if [ -f build/sanitize-tests.log ]; then
    grep -E 'tests passed|\*\*\*Failed|\(Failed\)|runtime error|Sanitizer' build/sanitize-tests.log
else
    tail -40 build/sanitize.log
    echo "the sanitizer build failed (log: build/sanitize.log)"
fi
count build/sanitize-tests.log
# == packages: the Debian package, tools/install.sh and the Windows zip ==
echo "== packages: the .deb, tools/install.sh and the zip, each compiling and running under Wine"
if tools/test-package.sh >build/package.log 2>&1; then
    passed=$((passed + 1))
    tail -1 build/package.log
else
    failed=$((failed + 1))
    tail -40 build/package.log
    echo "packages FAILED (log: build/package.log)"
fi

# == fuzz: a short bounded run of the fuzz targets ==
echo "== fuzzing the archive reader, the stream decoder, the interpreter, parvelc's input and the language server's messages"
if tools/fuzz.sh 20 >build/fuzz.log 2>&1; then
    passed=$((passed + 1))
    grep -E 'passed$' build/fuzz.log
else
    failed=$((failed + 1))
    tail -40 build/fuzz.log
    echo "fuzzing FAILED (log: build/fuzz.log)"
fi

echo "all tiers: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
