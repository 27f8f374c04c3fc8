#!/bin/sh
# Types a text into the editor under a virtual X server, presses Ctrl+Q and
# saves a screenshot of the question about the unsaved text; then answers
# Cancel and saves one of the window, still open with its text.
# Needs xvfb, openbox, xdotool and imagemagick (not part of the setup).
#   sh scripts/screenshot-unsaved.sh [output-folder]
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
    xdotool type --delay 20 "A text that was never saved."
    xdotool key ctrl+q
    sleep 1
    import -window root "$0/unsaved-question.png"
    xdotool key Escape
    sleep 1
    import -window root "$0/unsaved-cancelled.png"
    kill $editor $wm
' "$out" "$program"
echo "screenshots in $out"
