#!/usr/bin/env bash
# Saves every editor window of every add-on (opened through the shell from the plug-in folder) at
# device-pixel ratio 1 and 2, the dialogs they open, the windows in the states that the add-on tests
# set up, the graphs and controls as their widget tests draw them (with the controls' own sheet), into
# one folder, and lays them out on a contact sheet per ratio. A tool for a reader: the tests themselves
# save nothing. Usage: scripts/screenshots.sh [FOLDER] (default: <build>/screenshots).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KALO_BUILD_DIR:-$root/build}"
folder="$(realpath -m "${1:-$build/screenshots}")"

"$root/scripts/setup.sh"
# The look test needs every add-on in the plug-in folder: build everything once.
"$root/scripts/build.sh"

rm -rf "$folder"
mkdir -p "$folder"
export KALO_SCREENSHOT_DIR="$folder"
export QT_QPA_PLATFORM=offscreen
tests="$build/tests"

# Every window of the "Windows" menu, once at each ratio.
for ratio in 1 2; do
    QT_SCALE_FACTOR=$ratio "$tests/test_addons_look" --gtest_brief=1 --gtest_filter='*TextFits*' >/dev/null || true
done
# The windows in the states the add-on tests set up (the tests render them at ratio 1 and 2 themselves).
for program in "$tests"/test_addons_*; do
    [ "$(basename "$program")" = test_addons_look ] && continue
    # Beside each program lies the list of paths it reads (<program>.paths), not a program.
    [ -x "$program" ] || continue
    JACK_NO_START_SERVER=1 "$program" --gtest_brief=1 --gtest_filter='*Screenshot*' >/dev/null 2>&1 || true
done

# The graphs and the controls as their widget tests draw them, and the host's window with an editor.
QT_QPA_PLATFORM="offscreen:configfile=$root/tests/widgets/graphs/twoscreens.json" \
    "$tests/test_widgets_meters" --gtest_brief=1 --gtest_filter='EveryGraphClass/*' >/dev/null 2>&1 || true
"$tests/test_widgets_reverbgraph" --gtest_brief=1 --gtest_filter='*Saved*' >/dev/null 2>&1 || true
"$tests/test_widgets_veqgraph" --gtest_brief=1 --gtest_filter='*Screenshot*' >/dev/null 2>&1 || true
"$tests/test_shell" --gtest_brief=1 --gtest_filter='Page.*' >/dev/null 2>&1 || true
for ratio in 1 2; do
    QT_SCALE_FACTOR=$ratio "$tests/test_widgets_controls_ratio" --gtest_brief=1 >/dev/null 2>&1 || true
done

"$tests/kalo_contactsheet" "$folder"
echo "Screenshots: $folder ($(find "$folder" -name '*.png' | wc -l) files); contact sheets: $folder/contact-sheet@1x.png, $folder/contact-sheet@2x.png"
