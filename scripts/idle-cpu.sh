#!/usr/bin/env bash
# Measures the editor's processor use at rest: starts the built host program offscreen with the
# given windows open (by default the selected-channel window and a meter window), waits until it
# is ready and has settled, and prints the share of one core its process used over SECONDS.
# Usage: scripts/idle-cpu.sh [SECONDS] [--window PATH ...]
# Without a JACK server (JACK_DEFAULT_SERVER naming none) the editor is offline with no port; with
# one it lists that server's ports. QT_QPA_PLATFORM chooses another platform than offscreen, e.g.
# `xvfb-run -a env QT_QPA_PLATFORM=xcb scripts/idle-cpu.sh`.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KALO_BUILD_DIR:-$root/build}"
seconds="${1:-20}"
[ "$#" -gt 0 ] && shift
windows=("$@")
if [ "${#windows[@]}" -eq 0 ]; then
    windows=(--window "Selected Channel/Main View" --window "Meter/INPUT METER")
fi

config="$(mktemp -d)"
log="$config/kalo.log"
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$config"' EXIT
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$config" \
    KALO_RESOURCE_DIR="$build/lib/Resources" "$build/bin/kalo" "${windows[@]}" >"$log" 2>&1 &
pid=$!
for _ in $(seq 600); do
    grep -q "kalo: the editor is ready" "$log" && break
    kill -0 "$pid" 2>/dev/null || { cat "$log" >&2; exit 1; }
    sleep 0.1
done
grep -q "kalo: the editor is ready" "$log" || { echo "the editor did not get ready" >&2; exit 1; }
grep "shown\|no entry" "$log" || true
sleep 3 # what the opening left queued is done

# Nanoseconds on a processor, summed over the process's threads (finer than the clock ticks of stat).
cputime() { cat /proc/"$pid"/task/*/schedstat | awk '{ n += $1 } END { printf "%d", n }'; }
wakeups() { awk '/^nonvoluntary_ctxt_switches|^voluntary_ctxt_switches/ { n += $2 } END { print n }' /proc/"$pid"/task/*/status; }
t0="$(cputime)"; w0="$(wakeups)"; s0="$(date +%s.%N)"
sleep "$seconds"
t1="$(cputime)"; w1="$(wakeups)"; s1="$(date +%s.%N)"
awk -v t="$((t1 - t0))" -v s0="$s0" -v s1="$s1" -v w="$((w1 - w0))" 'BEGIN {
    wall = s1 - s0
    printf "idle: %.3f %% of one core over %.1f s, %.1f thread wake-ups a second\n", 100 * t / 1e9 / wall, wall, w / wall
}'
