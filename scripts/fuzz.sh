#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-fuzz/ and runs each for the given number of seconds (default 20) on its seed corpus.
# A long run: scripts/fuzz.sh 3600. A crash leaves its input in build-fuzz/fuzz/ and fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KALO_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-20}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKALO_FUZZ=ON -DKALO_SANITIZE=address,undefined -DBUILD_TESTING=OFF -DKALO_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target fuzz_sysexinput fuzz_container fuzz_document fuzz_layout fuzz_listdrag
for target in sysexinput container document layout listdrag; do
    corpus="$build/fuzz/corpus-$target"
    mkdir -p "$corpus"
    (cd "$build/fuzz" && QT_QPA_PLATFORM=offscreen ./fuzz_$target -max_total_time="$seconds" -max_len=4096 \
        -print_final_stats=1 "$corpus" "$root/tests/fuzz/corpus/$target")
done
