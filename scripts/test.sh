#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; MIDI tests get a JACK server with
# its dummy driver for the length of the run. Exits with CTest's status.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KALO_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

export JACK_DEFAULT_SERVER="kalo-test-$$"
export JACK_NO_AUDIO_RESERVATION=1
jack_log="$build/jackd.log"
jackd -r -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >"$jack_log" 2>&1 &
jack_pid=$!
trap 'kill "$jack_pid" 2>/dev/null; wait "$jack_pid" 2>/dev/null || true' EXIT
if ! jack_wait -w -t 10 >/dev/null 2>&1; then
    echo "The JACK dummy server did not start:" >&2
    cat "$jack_log" >&2
    exit 1
fi

cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"

# A short fuzzing run of the console's MIDI input and the record container reader (clang, sanitizers);
# scripts/fuzz.sh N runs longer.
"$root/scripts/fuzz.sh" 20
