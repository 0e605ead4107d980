#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor (offline: no console needed); it stays open until its window is closed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KALO_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

host="$build/bin/kalo"
if [ ! -x "$host" ]; then
    echo "Everything is built, but the editor is not yet assembled: there is no host program to start."
    exit 0
fi
exec "$host" "$@"
