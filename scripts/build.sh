#!/usr/bin/env bash
# Configures and builds in build/ (Ninja, ccache when present, one job per core of the machine or
# KALO_JOBS jobs):
# the targets named as arguments, or the whole tree without any.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KALO_BUILD_DIR:-$root/build}"
# One compile cache for every clone of the tree: paths below the tree's root are hashed as relative
# paths and the build folder is left out of the hash, so a fresh clone in another folder hits what
# a working tree compiled (and the other way round).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${KALO_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
targets=()
for target in "$@"; do
    targets+=(--target "$target")
done
cmake --build "$build" --parallel "${KALO_JOBS:-$(nproc)}" "${targets[@]}"
