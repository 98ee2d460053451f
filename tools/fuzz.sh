#!/bin/bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs them side by side for SECONDS
# seconds each (default 30):
#   fuzz_stream_decoder   the decoder of compressed entries
#   fuzz_script_archive   the archive reader on whole program files
#   fuzz_script_run       any text run as a script on the sim, in a sandbox
#   fuzz_parvelc_input    parvelc compiling a script with its FileInstall
#                         and --add files, in a sandbox, read back
#   fuzz_lsp_messages     the language server's message reader and requests,
#                         on any bytes an editor might write
# Each target starts from its kept corpus in the repository
# (tests/fuzz/corpus/TARGET) and its seeds; the script targets use a
# dictionary of the language's names. At the end each target prints its
# executions and coverage.
# Usage: tools/fuzz.sh [SECONDS]
#        tools/fuzz.sh --keep-corpus SECONDS   also merges what the run found
#                                            into the kept corpora, minimised
# The corpora grow in build/fuzz/corpus-*; crashes land in build/fuzz/crashes/;
# the sandboxes of the script targets lie in build/fuzz/tmp/ while they run.
set -euo pipefail
cd "$(dirname "$0")/.."
keep=0
if [ "${1:-}" = "--keep-corpus" ]; then
    keep=1
    shift
fi
seconds=${1:-30}
out=build/fuzz
targets=(fuzz_stream_decoder fuzz_script_archive fuzz_script_run fuzz_parvelc_input
         fuzz_lsp_messages)
declare -A kept=([fuzz_stream_decoder]=stream [fuzz_script_archive]=archive
                 [fuzz_script_run]=script [fuzz_parvelc_input]=parvelc [fuzz_lsp_messages]=lsp)
mkdir -p "$out/crashes"
for target in "${targets[@]}"; do
    mkdir -p "$out/corpus-${kept[$target]}" "tests/fuzz/corpus/${kept[$target]}"
done

cxx=${CXX_FUZZ:-clang++}
# The version header that CMake makes for its builds.
cmake -DPARVEL_GENERATED_DIR="$out/generated" -P cmake/version.cmake
common=(-std=c++17 -g -O1 -Wall -Wextra -I src -I . -I "$out/generated")
sanitize=(-fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
reader_sources=(src/package/script_archive.cpp src/format/archive_reader.cpp
                src/format/byte_scrambler.cpp src/format/signed_program.cpp
                src/format/stream_decoder.cpp
                src/platform/sim/files.cpp src/platform/sim/file_ops.cpp src/platform/sim/system.cpp
                src/platform/sim/state.cpp
                src/platform/sim/faults.cpp src/platform/sim/memory.cpp src/platform/sim/sandbox.cpp)
# The script targets run the whole core on the sim, with parvelc's own
# sources (the checker, whose promise the interpreter target holds).
# Every folder of the core (a new one is taken in without a change here).
core_sources=($(ls src/*/*.cpp src/platform/sim/*.cpp))
compiler_sources=($(ls tools/parvelc/*.cpp | grep -v '/main\.cpp$'))
# The language server, with the help texts its build makes from the reference.
/usr/bin/python3 tools/parvel_lsp/make_reference_text.py docs/reference.md \
    "$out/generated/reference_text.cpp"
lsp_sources=($(ls tools/parvel_lsp/*.cpp | grep -v '/make_editor_files\.cpp$')
             "$out/generated/reference_text.cpp")
format_sources=($(ls src/format/*.cpp src/lang/*.cpp))

echo "== building the fuzz targets"
# Every source once, eight at a time, into objects with the sanitizers and
# the fuzzer's coverage; then each target links the ones it needs.
flags="${common[*]} -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
objdir=$out/obj
rm -rf "$objdir"
mkdir -p "$objdir"
objects() { for source in "$@"; do echo "$objdir/$(echo "$source" | tr / _).o"; done; }
printf '%s\n' "${core_sources[@]}" "${compiler_sources[@]}" "${lsp_sources[@]}" \
    tests/fuzz/fuzz_*.cpp |
    xargs -P 8 -I{} sh -c "$cxx $flags -c {} -o $objdir/\$(echo {} | tr / _).o" ||
    { echo "building the fuzz targets FAILED"; exit 1; }
link() {  # target, objects...
    local target=$1
    shift
    "$cxx" "${sanitize[@]}" "$@" -o "$out/$target" || return 1
}
built=0
link fuzz_stream_decoder $(objects tests/fuzz/fuzz_stream_decoder.cpp "${reader_sources[@]}") ||
    built=1
link fuzz_script_archive $(objects tests/fuzz/fuzz_script_archive.cpp "${reader_sources[@]}") ||
    built=1
link fuzz_script_run $(objects tests/fuzz/fuzz_script_run.cpp "${core_sources[@]}" \
    "${compiler_sources[@]}") || built=1
link fuzz_parvelc_input $(objects tests/fuzz/fuzz_parvelc_input.cpp "${core_sources[@]}" \
    "${compiler_sources[@]}") || built=1
link fuzz_lsp_messages $(objects tests/fuzz/fuzz_lsp_messages.cpp "${lsp_sources[@]}" \
    "${compiler_sources[@]}" "${format_sources[@]}") || built=1
"$cxx" "${common[@]}" tests/fuzz/make_seeds.cpp "${reader_sources[@]}" -o "$out/make_seeds" ||
    built=1
"$cxx" "${common[@]}" tests/fuzz/make_dictionary.cpp src/lang/command_table.cpp \
    src/lang/text.cpp -o "$out/make_dictionary" || built=1
[ "$built" -eq 0 ] || { echo "building the fuzz targets FAILED"; exit 1; }

rm -rf "$out/seeds-stream" "$out/seeds-archive"
"$out/make_seeds" "$out/seeds-stream" "$out/seeds-archive"
grep -oE '^    \{"[A-Z0-9]+",' src/lang/key_names.cpp | sed -E 's/.*"(.*)".*/\1/' |
    "$out/make_dictionary" >"$out/script.dict"
# parvelc's input adds the lines that place files and give options.
{
    cat "$out/script.dict"
    for word in file add output check encoding version run-as icon; do
        echo "\"\\x0a#### $word \""
    done
} >"$out/parvelc.dict"
# The language server's input adds the protocol's words.
{
    cat "$out/script.dict"
    for word in Content-Length jsonrpc method params textDocument uri text position line \
        character range contentChanges initialize shutdown exit textDocument/didOpen \
        textDocument/didChange textDocument/hover textDocument/completion \
        textDocument/signatureHelp textDocument/definition textDocument/references \
        textDocument/rename textDocument/codeAction textDocument/documentSymbol newName; do
        echo "\"$word\""
    done
    echo '"\x0d\x0a\x0d\x0a"'
} >"$out/lsp.dict"
declare -A seeds=([fuzz_stream_decoder]="$out/seeds-stream" [fuzz_script_archive]="$out/seeds-archive"
                  [fuzz_script_run]=tests/fuzz/scripts [fuzz_parvelc_input]=tests/fuzz/parvelc
                  [fuzz_lsp_messages]=tests/fuzz/lsp)
declare -A options=([fuzz_stream_decoder]="" [fuzz_script_archive]=""
                    [fuzz_script_run]="-dict=$out/script.dict"
                    [fuzz_parvelc_input]="-dict=$out/parvelc.dict"
                    [fuzz_lsp_messages]="-dict=$out/lsp.dict")

# The sandboxes of the script targets: below the build tree, so that one
# left by a crash is found there (and removed by the next run).
rm -rf "$out/tmp"
mkdir -p "$out/tmp"
export TMPDIR="$PWD/$out/tmp"

run() {  # target
    local target=$1
    local corpus="$out/corpus-${kept[$target]}" keep_dir="tests/fuzz/corpus/${kept[$target]}"
    # shellcheck disable=SC2086
    "$out/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
        -print_final_stats=1 -artifact_prefix="$out/crashes/$target-" ${options[$target]} \
        "$corpus" "$keep_dir" "${seeds[$target]}" >"$out/$target.log" 2>&1
}

echo "== fuzzing ${targets[*]} for $seconds s, side by side"
pids=()
for target in "${targets[@]}"; do
    run "$target" & pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    if ! wait "${pids[$i]}"; then
        tail -40 "$out/$target.log"
        echo "$target FAILED (log: $out/$target.log)"
        status=1
        continue
    fi
    executions=$(grep -E '^stat::number_of_executed_units' "$out/$target.log" | grep -oE '[0-9]+$')
    coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$out/$target.log" | tail -1)
    echo "$target: ${executions:-?} executions, ${coverage:-no coverage figure}"
    if [ "$keep" -eq 1 ]; then
        # A fresh merge of the kept corpus, what the run found and the seeds:
        # the smallest set of inputs that gives the same coverage.
        keep_dir="tests/fuzz/corpus/${kept[$target]}"
        merged="$out/merged-${kept[$target]}"
        rm -rf "$merged"
        mkdir -p "$merged"
        # shellcheck disable=SC2086
        if "$out/$target" -merge=1 -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
            ${options[$target]} "$merged" "$keep_dir" "$out/corpus-${kept[$target]}" \
            "${seeds[$target]}" >>"$out/$target.log" 2>&1 && [ -n "$(ls "$merged")" ]; then
            rm -rf "$keep_dir"
            mv "$merged" "$keep_dir"
            echo "$target: kept corpus now $(ls "$keep_dir" | wc -l) inputs"
        else
            echo "$target: the merge FAILED; the kept corpus is left as it was"
            status=1
        fi
    fi
    echo "$target passed"
done
rm -rf "$out/tmp"
exit $status
