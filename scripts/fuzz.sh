#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-fuzz/ and runs each for the given number of seconds (default 20) on its seed corpus.
# A long run: scripts/fuzz.sh 3600. A crash leaves its input in build-fuzz/fuzz/ and fails.
# KALO_FUZZ_TARGETS="bulk csv" runs only those targets.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KALO_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-20}"
targets=(${KALO_FUZZ_TARGETS:-sysexinput container document layout listdrag bulk csv lh5 libraryfile})
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKALO_FUZZ=ON -DKALO_SANITIZE=address,undefined -DBUILD_TESTING=OFF -DKALO_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "${KALO_FUZZ_JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}" fuzz_seeds
# Seeds of the document, CSV and bulk targets, written by the build's own writers.
QT_QPA_PLATFORM=offscreen "$build/fuzz/fuzz_seeds" "$build/fuzz/seeds" >/dev/null
for target in "${targets[@]}"; do
    corpus="$build/fuzz/corpus-$target"
    mkdir -p "$corpus"
    seeds=()
    [[ -d "$root/tests/fuzz/corpus/$target" ]] && seeds+=("$root/tests/fuzz/corpus/$target")
    [[ -d "$build/fuzz/seeds/$target" ]] && seeds+=("$build/fuzz/seeds/$target")
    options=()
    # The library pages draw with fonts: fontconfig keeps what it allocates once until exit.
    [[ $target == libraryfile ]] && options+=(-detect_leaks=0)
    (cd "$build/fuzz" && QT_QPA_PLATFORM=offscreen ./fuzz_$target -max_total_time="$seconds" -max_len=8192 \
        -print_final_stats=1 "${options[@]}" "$corpus" "${seeds[@]}")
done
