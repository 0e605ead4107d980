#!/usr/bin/env bash
# Installs what is missing, builds what the editor needs (the host, the shell, the libraries, the
# add-ons and their resources; not the tests), and starts the editor (offline: no console needed);
# it stays open until its window is closed. Arguments go to the editor (for example a file to open).
# Its menu "Windows > Selected Channel > Main View" (Ctrl+3) opens the selected-channel window.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KALO_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh" kalo_editor

host="$build/bin/kalo"
if [ ! -x "$host" ]; then
    echo "The editor's targets are built, but there is no host program to start."
    exit 0
fi
echo "The selected-channel window opens at the start; Windows > Selected Channel > Main View (Ctrl+3) opens it again."
exec "$host" --window "Selected Channel/Main View" "$@"
