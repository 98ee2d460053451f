#!/bin/bash
# Tests Parvel as users get it: the Debian package (made by CPack and
# unpacked into a temporary root), tools/install.sh into a temporary prefix,
# and the zip for Windows users. Each compiles a script with its own
# parvelc, for both runtimes, and runs the program under Wine; the Windows
# parvelc.exe of the zip runs under Wine too. Needs the native, win32 and
# win64 builds and a Wine prefix (PARVEL_WINEPREFIX), as tools/test-all.sh
# provides; run alone, it runs on a virtual display of its own. Ends with
# "packages: N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
if [ -z "${PARVEL_E2E_DISPLAY:-}" ]; then
    exec bash tools/with-display.sh bash "$root/tools/test-package.sh" "$@"
fi
export DISPLAY="$PARVEL_E2E_DISPLAY"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wine_run() { "$root/build/win32/wine-run.sh" "$@"; }
passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...: counts and reports one step
    local what=$1
    shift
    if "$@" >"$work/step.log" 2>&1; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL $what"
        sed 's/^/    /' "$work/step.log" | tail -20
    fi
}

# The script: it writes a file beside itself and ends with code 7.
mkdir -p "$work/run"
printf 'FileAppend, made by %%A_SCRIPTNAME%%, out.txt\r\nExit, 7\r\n' >"$work/run/script.aut"

# compiles_and_runs PARVELC [ARGS...]: the program exits with 7 and wrote its file.
compiles_and_runs() {
    local tag=$RANDOM$RANDOM
    (cd "$work/run" && rm -f out.txt && "$@" script.aut -o "p$tag.exe") || return 1
    (cd "$work/run" && wine_run "p$tag.exe")
    local code=$?
    [ "$code" -eq 7 ] || { echo "the program ended with $code, not 7"; return 1; }
    grep -q "made by p$tag.exe" "$work/run/out.txt" || { echo "out.txt: $(cat "$work/run/out.txt")"; return 1; }
}
# serves_lsp COMMAND...: `COMMAND --lsp` answers the first case of the
# language server's request table.
serves_lsp() {
    /usr/bin/python3 "$root/tests/lsp/run_lsp_table.py" --first "$root/tests/lsp/requests.json" \
        "$@" --lsp
}
# holds DIR FILE...: every file is there.
holds() {
    local dir=$1
    shift
    for f in "$@"; do [ -f "$dir/$f" ] || { echo "missing $dir/$f"; return 1; }; done
}

# == the Debian package
check "cpack makes the Debian package" \
    cpack -G DEB --config build/native/CPackConfig.cmake -B "$work/deb"
deb=$(ls "$work"/deb/parvel_*.deb 2>/dev/null | head -1)
check "the package unpacks" dpkg -x "$deb" "$work/debroot"
check "the package holds the tools, both runtimes and the docs" \
    holds "$work/debroot/usr" bin/parvelc bin/parvel-sim share/parvel/win32/parvel.exe \
    share/parvel/win64/parvel.exe share/parvel/win32/parvel-spy.exe \
    share/parvel/win64/parvel-spy.exe share/doc/parvel/README.md share/doc/parvel/docs/parvel-sim.md \
    share/parvel/editors/vscode/package.json share/parvel/editors/vscode/syntaxes/parvel.tmLanguage.json \
    share/vim/vimfiles/syntax/parvel.vim share/nvim/site/ftdetect/parvel.vim
check "the packaged parvelc serves the language server" serves_lsp "$work/debroot/usr/bin/parvelc"
check "the package names its dependencies" \
    bash -c "dpkg-deb -f '$deb' Depends | grep -q libc6"
for target in win32 win64; do
    check "the packaged parvelc compiles for $target and the program runs" \
        compiles_and_runs "$work/debroot/usr/bin/parvelc" --target "$target"
done
check "the packaged parvel-sim runs the script" \
    bash -c "cd '$work/run' && '$work/debroot/usr/bin/parvel-sim' --quiet script.aut; [ \$? -eq 7 ]"

# == tools/install.sh
check "tools/install.sh installs into a prefix" \
    tools/install.sh "$work/prefix"
check "the prefix holds both runtimes" \
    holds "$work/prefix" share/parvel/win32/parvel.exe share/parvel/win64/parvel.exe \
        share/parvel/win32/parvel-spy.exe share/parvel/win64/parvel-spy.exe
check "the installed parvelc finds its runtime without options" \
    compiles_and_runs "$work/prefix/bin/parvelc"

# == the zip for Windows users
zip_path=$(tools/make-zip.sh 2>"$work/zip.log")
check "make-zip makes the zip" test -f "$zip_path"
check "the zip unpacks" unzip -q "$zip_path" -d "$work/zip"
check "the zip holds parvelc.exe, both runtimes and the docs" \
    holds "$work/zip" parvelc.exe win32/parvel.exe win64/parvel.exe win32/parvel-spy.exe \
        win64/parvel-spy.exe README.md docs/parvel-sim.md editors/vscode/package.json \
        editors/vscode/syntaxes/parvel.tmLanguage.json editors/vim/syntax/parvel.vim
check "the Windows parvelc.exe serves the language server under Wine" \
    serves_lsp "$root/build/win32/wine-run.sh" "$work/zip/parvelc.exe"
for target in win32 win64; do
    check "the Windows parvelc.exe compiles for $target under Wine and the program runs" \
        compiles_and_runs wine_run "$work/zip/parvelc.exe" --target "$target"
done

echo "packages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
