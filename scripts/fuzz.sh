#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-fuzz/ and runs each for the given number of seconds (default 20) on its seed corpus.
# A long run: scripts/fuzz.sh 3600. A crash leaves its input in build-fuzz/fuzz/ and fails.
# KALO_FUZZ_TARGETS="bulk csv" runs only those targets; KALO_FUZZ_JOBS sets how many build and run at once.
# The sources compile in batches (a unity build) with line tables only for debug information;
# KALO_UNITY=OFF compiles each on its own, KALO_LINE_TABLES=OFF keeps full debug information.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KALO_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-20}"
source "$root/scripts/ccache-env.sh"
targets=(${KALO_FUZZ_TARGETS:-sysexinput container document layout listdrag bulk csv lh5 libraryfile})
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKALO_FUZZ=ON -DKALO_SANITIZE=address,undefined -DBUILD_TESTING=OFF -DKALO_BUILD_BENCHMARKS=OFF \
    -DKALO_UNITY="${KALO_UNITY:-ON}" -DKALO_LINE_TABLES="${KALO_LINE_TABLES:-ON}" >/dev/null
cmake --build "$build" --parallel "${KALO_FUZZ_JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}" fuzz_seeds
# Seeds of the document, CSV and bulk targets, written by the build's own writers.
QT_QPA_PLATFORM=offscreen "$build/fuzz/fuzz_seeds" "$build/fuzz/seeds" >/dev/null
# The targets run side by side, one per core; each one's output is shown when all have ended.
fuzz_one() {
    local target=$1 corpus="$build/fuzz/corpus-$1" seeds=() options=()
    mkdir -p "$corpus"
    [[ -d "$root/tests/fuzz/corpus/$target" ]] && seeds+=("$root/tests/fuzz/corpus/$target")
    [[ -d "$build/fuzz/seeds/$target" ]] && seeds+=("$build/fuzz/seeds/$target")
    # The library pages draw with fonts: fontconfig keeps what it allocates once until exit.
    [[ $target == libraryfile ]] && options+=(-detect_leaks=0)
    local status=0
    (cd "$build/fuzz" && QT_QPA_PLATFORM=offscreen ./fuzz_$target -max_total_time="$seconds" -max_len=8192 \
        -print_final_stats=1 "${options[@]}" "$corpus" "${seeds[@]}") >"$build/fuzz/$target.log" 2>&1 || status=$?
    echo "$status" >"$build/fuzz/$target.status"
}
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "${KALO_FUZZ_JOBS:-$(nproc)}" ]; do
        wait -n || true
    done
    fuzz_one "$target" &
done
wait
failed=()
for target in "${targets[@]}"; do
    echo "== fuzz_$target"
    cat "$build/fuzz/$target.log"
    [ "$(cat "$build/fuzz/$target.status")" -eq 0 ] || failed+=("fuzz_$target")
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "Failed: ${failed[*]}" >&2
    exit 1
fi
