#!/bin/bash
# Installs what building and testing Parvel needs, on Debian 12, as root.
# Does nothing when everything is there already.
set -euo pipefail

packages=(cmake g++ make python3 git
          g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64
          wine wine32:i386 wine64 xvfb xauth x11-apps imagemagick
          googletest libgtest-dev libbenchmark-dev zlib1g-dev
          clang libclang-rt-14-dev
          libcli11-dev libtomlplusplus-dev nlohmann-json3-dev
          osslsigncode openssl python3-pefile dpkg-dev file zip unzip
          neovim tmux xterm)

missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages: ${missing[*]}" >&2
    echo "install-deps: run this script as root (it uses apt-get) or install them" >&2
    exit 1
fi
echo "install-deps: installing ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=600 update -qq
apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}" >/dev/null
