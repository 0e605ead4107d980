#!/usr/bin/env bash
# Configures and builds in build/ (Ninja, ccache when present, KALO_JOBS jobs or one per core of the
# machine): the targets named as arguments, or the whole tree without any.
# A new build folder compiles each target's sources in batches (a unity build: the quickest build
# of everything) with line tables only for debug information; the folder then keeps what it was
# configured with. KALO_UNITY=OFF (every source on its own: a quicker rebuild after editing one
# file) and KALO_LINE_TABLES=OFF (full debug information) change that for the folder, =ON back.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KALO_BUILD_DIR:-$root/build}"
source "$root/scripts/ccache-env.sh"
options=()
[ -f "$build/CMakeCache.txt" ] || options+=(-DKALO_UNITY=ON -DKALO_LINE_TABLES=ON)
[ -z "${KALO_UNITY:-}" ] || options+=(-DKALO_UNITY="$KALO_UNITY")
[ -z "${KALO_LINE_TABLES:-}" ] || options+=(-DKALO_LINE_TABLES="$KALO_LINE_TABLES")
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${KALO_BUILD_TYPE:-RelWithDebInfo}" "${options[@]}" >/dev/null
targets=()
for target in "$@"; do
    targets+=(--target "$target")
done
cmake --build "$build" --parallel "${KALO_JOBS:-$(nproc)}" "${targets[@]}"
