#!/bin/sh
# Types a text into the editor under a virtual X server, presses F9, accepts
# the proposed name in the Save As dialog and saves a screenshot of the
# filled result fields. Runs from a copy of the program folder in /tmp.
#   sh scripts/screenshot-compile.sh [output-folder]
set -eu
cd "$(dirname "$0")/.."
. scripts/xsession.sh
copy_program "$work"
on_virtual_screen 640x480 '
    "$2/ziza" & editor=$!
    sleep 2
    xdotool type --delay 20 "Once upon a time, on a small screen far away, a text was read."
    xdotool key Return
    xdotool type --delay 20 "The end."
    xdotool key F9
    sleep 2
    import -window root "$1/saveas.png"
    xdotool key Return
    sleep 7
    import -window root "$1/compiled.png"
    kill $editor
' "$out" "$work"
ls -l "$work"
echo "screenshots in $out"
