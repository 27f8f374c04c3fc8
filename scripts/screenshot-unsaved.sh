#!/bin/sh
# Types a text into the editor under a virtual X server, presses Ctrl+Q and
# saves a screenshot of the question about the unsaved text; then answers
# Cancel and saves one of the window, still open with its text.
#   sh scripts/screenshot-unsaved.sh [output-folder]
set -eu
cd "$(dirname "$0")/.."
. scripts/xsession.sh
copy_program "$work"
on_virtual_screen 640x480 '
    "$2/ziza" & editor=$!
    sleep 2
    xdotool type --delay 20 "A text that was never saved."
    xdotool key ctrl+q
    sleep 1
    import -window root "$1/unsaved-question.png"
    xdotool key Escape
    sleep 1
    import -window root "$1/unsaved-cancelled.png"
    kill $editor
' "$out" "$work"
echo "screenshots in $out"
