#!/bin/sh
# Types a text into the editor under a virtual X server, presses F9, accepts
# the proposed name in the Save As dialog and saves a screenshot of the
# filled result fields. Runs from a copy of the program folder in /tmp.
# Needs xvfb, openbox, xdotool and imagemagick (not part of the setup).
#   sh scripts/screenshot-compile.sh [output-folder]
set -eu
cd "$(dirname "$0")/.."
out=${1:-/tmp/ziza-shots}
program=$(mktemp -d)
trap 'rm -rf "$program"' EXIT
mkdir -p "$out"
cp build/program/ziza build/program/asm.bat build/program/ion.inc build/program/ionasm "$program"
xvfb-run -a -s "-screen 0 640x480x24 -dpi 96" sh -c '
    openbox & wm=$!
    sleep 1
    "$1/ziza" & editor=$!
    sleep 2
    xdotool type --delay 20 "Once upon a time, on a small screen far away, a text was read."
    xdotool key Return
    xdotool type --delay 20 "The end."
    xdotool key F9
    sleep 2
    import -window root "$0/saveas.png"
    xdotool key Return
    sleep 7
    import -window root "$0/compiled.png"
    kill $editor $wm
' "$out" "$program"
ls -l "$program"
echo "screenshots in $out"
