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
# The MIDI tests skip without a server when run by hand; here a missing server fails them.
export KALO_REQUIRE_JACK=1
jack_log="$build/jackd.log"
# Synchronous mode (-S): the server waits for every client in each cycle, so a client that the
# loaded machine runs late delays the cycle instead of letting its readers see last cycle's MIDI
# again or miss this one. A short period keeps MIDI round trips quick.
jackd -r -S -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$jack_log" 2>&1 &
jack_pid=$!
trap 'kill "$jack_pid" 2>/dev/null; wait "$jack_pid" 2>/dev/null || true' EXIT
if ! jack_wait -w -t 10 >/dev/null 2>&1; then
    echo "The JACK dummy server did not start:" >&2
    cat "$jack_log" >&2
    exit 1
fi

cd "$build"
status=0
ctest --output-on-failure --parallel "$(nproc)" -LE jack "$@" || status=$?
# The MIDI tests, one at a time: they share the one server.
ctest --output-on-failure -L jack "$@" || status=$?
[ "$status" -eq 0 ] || exit "$status"

# A short fuzzing run of every libFuzzer target (clang, sanitizers; seeds written by the build);
# scripts/fuzz.sh N runs longer.
"$root/scripts/fuzz.sh" 20
