#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing the editor need, when missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    librtmidi-dev libjack-jackd2-dev jackd2 fonts-dejavu-core
    # the free fonts that stand in for the display fonts and Arial (DejaVu, Liberation, Symbola)
    fonts-liberation2 fonts-symbola
    # the MNG reader of the tape deck's movies
    qt6-image-formats-plugins
    clang libclang-rt-14-dev
    # the linker (the GNU linker also works, more slowly)
    lld
    # a virtual X display for the host program's end-to-end test
    xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
