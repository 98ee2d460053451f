#!/bin/bash
# Builds the libFuzzer targets of the archive reader, the stream decoder and
# the interpreter (any text run as a script on the sim) with clang
# (AddressSanitizer and UndefinedBehaviorSanitizer on), and runs each target
# for SECONDS seconds (default 30), starting from the kept corpus of the
# repository (tests/fuzz/corpus/TARGET) and generated seeds; the script
# target uses a dictionary of the language's names. At the end each target
# prints its executions and coverage.
# Usage: tools/fuzz.sh [SECONDS]
#        tools/fuzz.sh --keep-corpus SECONDS   also merges what the run found
#                                            into the kept corpus (minimised)
# The corpora grow in build/fuzz/corpus-*; crashes land in build/fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
keep=0
if [ "${1:-}" = "--keep-corpus" ]; then
    keep=1
    shift
fi
seconds=${1:-30}
out=build/fuzz
mkdir -p "$out/crashes" "$out/corpus-stream" "$out/corpus-archive" "$out/corpus-script"

cxx=${CXX_FUZZ:-clang++}
# The version header that CMake makes for its builds.
cmake -DPARVEL_GENERATED_DIR="$out/generated" -P cmake/version.cmake
common=(-std=c++17 -g -O1 -Wall -Wextra -I src -I . -I "$out/generated")
sanitize=(-fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
reader_sources=(src/package/script_archive.cpp src/package/signed_program.cpp
                src/package/stream_decoder.cpp
                src/platform/sim/files.cpp src/platform/sim/file_ops.cpp src/platform/sim/system.cpp
                src/platform/sim/state.cpp
                src/platform/sim/faults.cpp src/platform/sim/memory.cpp src/platform/sim/sandbox.cpp)

echo "== building the fuzz targets"
"$cxx" "${common[@]}" "${sanitize[@]}" tests/fuzz/fuzz_stream_decoder.cpp "${reader_sources[@]}" \
    -o "$out/fuzz_stream_decoder"
"$cxx" "${common[@]}" "${sanitize[@]}" tests/fuzz/fuzz_script_archive.cpp "${reader_sources[@]}" \
    -o "$out/fuzz_script_archive"
# The interpreter target runs the whole core on the sim.
core_sources=($(ls src/host/*.cpp src/package/*.cpp src/interp/*.cpp src/window/*.cpp \
                   src/input/*.cpp src/commands/*.cpp src/platform/sim/*.cpp))
# With parvelc's checker, whose promise it holds on every input.
checker_sources=($(ls tools/parvelc/*.cpp | grep -v '/main\.cpp$'))
"$cxx" "${common[@]}" "${sanitize[@]}" tests/fuzz/fuzz_script_run.cpp \
    "${core_sources[@]}" "${checker_sources[@]}" -o "$out/fuzz_script_run"
"$cxx" "${common[@]}" tests/fuzz/make_seeds.cpp "${reader_sources[@]}" -o "$out/make_seeds"
rm -rf "$out/seeds-stream" "$out/seeds-archive"
"$out/make_seeds" "$out/seeds-stream" "$out/seeds-archive"
"$cxx" "${common[@]}" tests/fuzz/make_dictionary.cpp src/interp/command_table.cpp src/interp/text.cpp \
    -o "$out/make_dictionary"
grep -oE '^    \{"[A-Z0-9]+",' src/input/send_language.cpp | sed -E 's/.*"(.*)".*/\1/' |
    "$out/make_dictionary" >"$out/script.dict"

status=0
run() {  # target, working corpus, kept corpus, seeds, further options...
    local target=$1 corpus=$2 kept=$3 seeds=$4
    shift 4
    mkdir -p "$kept"
    echo "== fuzzing $target for $seconds s"
    if ! "$out/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
        -print_final_stats=1 -artifact_prefix="$out/crashes/$target-" "$@" \
        "$corpus" "$kept" "$seeds" >"$out/$target.log" 2>&1; then
        tail -40 "$out/$target.log"
        echo "$target FAILED (log: $out/$target.log)"
        status=1
        return
    fi
    local executions coverage
    executions=$(grep -E '^stat::number_of_executed_units' "$out/$target.log" | grep -oE '[0-9]+$')
    coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$out/$target.log" | tail -1)
    echo "$target: ${executions:-?} executions, ${coverage:-no coverage figure}"
    if [ "$keep" -eq 1 ]; then
        "$out/$target" -merge=1 "$kept" "$corpus" >>"$out/$target.log" 2>&1
        echo "$target: kept corpus now $(ls "$kept" | wc -l) inputs"
    fi
    echo "$target passed"
}
run fuzz_stream_decoder "$out/corpus-stream" tests/fuzz/corpus/stream "$out/seeds-stream"
run fuzz_script_archive "$out/corpus-archive" tests/fuzz/corpus/archive "$out/seeds-archive"
run fuzz_script_run "$out/corpus-script" tests/fuzz/corpus/script tests/fuzz/scripts \
    -dict="$out/script.dict"
exit $status
