#!/usr/bin/env bash
# Configures and builds in build/ (Ninja, ccache when present, KALO_JOBS jobs or one per core of the
# machine): the targets named as arguments, or the whole tree without any. KALO_UNITY=ON compiles each
# target's sources in batches (a quicker build of everything, a slower rebuild after editing one file;
# scripts/test.sh sets it); without it every source compiles on its own. KALO_LINE_TABLES=ON keeps
# line tables only of the debug information (also set by scripts/test.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KALO_BUILD_DIR:-$root/build}"
source "$root/scripts/ccache-env.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${KALO_BUILD_TYPE:-RelWithDebInfo}" \
    -DKALO_UNITY="${KALO_UNITY:-OFF}" -DKALO_LINE_TABLES="${KALO_LINE_TABLES:-OFF}" >/dev/null
targets=()
for target in "$@"; do
    targets+=(--target "$target")
done
cmake --build "$build" --parallel "${KALO_JOBS:-$(nproc)}" "${targets[@]}"
