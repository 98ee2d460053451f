#!/bin/bash
# Installs Parvel into PREFIX: builds the native tools and both Windows
# runtimes (the native, win32 and win64 presets), then installs parvelc,
# parvel-sim, the runtimes (PREFIX/share/parvel/win32 and win64), the docs
# (PREFIX/share/doc/parvel) and the editors' files (PREFIX/share/parvel/editors,
# and the Vim files where Vim and Neovim look: share/vim/vimfiles, share/nvim/site).
#   tools/install.sh PREFIX        e.g. tools/install.sh /usr/local
set -euo pipefail
if [ $# -ne 1 ] || [ -z "$1" ]; then
    echo "usage: tools/install.sh PREFIX" >&2
    exit 64
fi
prefix=$1
cd "$(dirname "$0")/.."
jobs=${PARVEL_JOBS:-$(nproc)}  # compilers at once (default: one a core)
for preset in win32 win64 native; do
    if [ ! -f "build/$preset/CMakeCache.txt" ]; then
        cmake --preset "$preset" >/dev/null
    fi
done
cmake --build build/win32 -j "$jobs" --target parvel parvelc
cmake --build build/win64 -j "$jobs" --target parvel
cmake --build build/native -j "$jobs" --target parvelc parvel-sim parvel_editors
cmake --install build/native --prefix "$prefix"
