#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12 (as root or with sudo)
# and prepares the Wine prefix. Quiet and quick when everything is there.
set -euo pipefail

# sox makes and reads the sound tests' WAV files. Wine's ALSA driver loads
# libasound2 of its own bitness; the tests' file and null devices are built
# into libasound2 itself, so no plugin package is needed on either side.
packages=(g++-mingw-w64-i686-posix mingw-w64-i686-dev g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
          wine wine32:i386 wine64 xvfb xauth xdotool imagemagick x11-utils fonts-wine
          fonts-liberation cmake googletest libstb-dev valgrind sox libasound2:i386 libasound2)
packages+=(${GRAPH_EXTRA_PACKAGES:-})

sudo_if_needed() { if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        sudo_if_needed dpkg --add-architecture i386
    fi
    sudo_if_needed apt-get update -qq
    sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
        --no-install-recommends "${missing[@]}" >/dev/null
fi

# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    echo "setup: creating the Wine prefix $WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    on_virtual_display wineboot -i >/dev/null 2>&1
    wineserver -w
fi
