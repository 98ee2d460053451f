#!/bin/bash
# Makes build/parvel-VERSION-windows.zip from the list tools/windows-zip.txt
# (the Windows parvelc.exe, both runtimes, the docs and the editors' files).
# The win32 and win64 builds must be there, and the native one for the
# editors' files (made from the tables when it builds). Prints the zip's path.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -nE 's/^project\(parvel VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
zip_path=$(pwd)/build/parvel-$version-windows.zip
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
while read -r source target; do
    case "$source" in ''|'#'*) continue ;; esac
    matched=0
    for file in $source; do
        [ -f "$file" ] || continue
        matched=1
        case "$target" in
            */) mkdir -p "$staging/$target"; cp "$file" "$staging/$target" ;;
            *) mkdir -p "$staging/$(dirname "$target")"; cp "$file" "$staging/$target" ;;
        esac
    done
    if [ $matched -eq 0 ]; then
        echo "make-zip: nothing found for $source (build the win32 and win64 presets first)" >&2
        exit 1
    fi
done <tools/windows-zip.txt
rm -f "$zip_path"
(cd "$staging" && zip -qr -X "$zip_path" .)
echo "$zip_path"
