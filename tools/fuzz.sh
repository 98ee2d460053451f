#!/bin/bash
# Builds the libFuzzer targets of the archive reader, the stream decoder and
# the interpreter (any text run as a script on the sim) with clang
# (AddressSanitizer and UndefinedBehaviorSanitizer on), writes their seed
# corpora, and runs each target for SECONDS seconds (default 30).
# Usage: tools/fuzz.sh [SECONDS]
# The corpora grow in build/fuzz/corpus-*; crashes land in build/fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
out=build/fuzz
mkdir -p "$out/crashes" "$out/corpus-stream" "$out/corpus-archive" "$out/corpus-script"

cxx=${CXX_FUZZ:-clang++}
common=(-std=c++17 -g -O1 -Wall -Wextra -I src -I .)
sanitize=(-fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
reader_sources=(src/package/script_archive.cpp src/package/stream_decoder.cpp
                src/platform/sim/files.cpp src/platform/sim/sandbox.cpp src/platform/sim/state.cpp)

echo "== building the fuzz targets"
"$cxx" "${common[@]}" "${sanitize[@]}" tests/fuzz/fuzz_stream_decoder.cpp "${reader_sources[@]}" \
    -o "$out/fuzz_stream_decoder"
"$cxx" "${common[@]}" "${sanitize[@]}" tests/fuzz/fuzz_script_archive.cpp "${reader_sources[@]}" \
    -o "$out/fuzz_script_archive"
# The interpreter target runs the whole core on the sim.
core_sources=($(ls src/host/*.cpp src/package/*.cpp src/interp/*.cpp src/window/*.cpp \
                   src/input/*.cpp src/commands/*.cpp src/platform/sim/*.cpp))
"$cxx" "${common[@]}" "${sanitize[@]}" -fno-exceptions tests/fuzz/fuzz_script_run.cpp \
    "${core_sources[@]}" -o "$out/fuzz_script_run"
"$cxx" "${common[@]}" tests/fuzz/make_seeds.cpp "${reader_sources[@]}" -o "$out/make_seeds"
rm -rf "$out/seeds-stream" "$out/seeds-archive"
"$out/make_seeds" "$out/seeds-stream" "$out/seeds-archive"

status=0
run() {  # target, corpus, seeds
    echo "== fuzzing $1 for $seconds s"
    if ! "$out/$1" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
        -print_final_stats=1 -artifact_prefix="$out/crashes/$1-" "$2" "$3" >"$out/$1.log" 2>&1; then
        tail -40 "$out/$1.log"
        echo "$1 FAILED (log: $out/$1.log)"
        status=1
    else
        grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$out/$1.log" || true
        echo "$1 passed"
    fi
}
run fuzz_stream_decoder "$out/corpus-stream" "$out/seeds-stream"
run fuzz_script_archive "$out/corpus-archive" "$out/seeds-archive"
run fuzz_script_run "$out/corpus-script" tests/fuzz/scripts
exit $status
