#!/bin/sh
# Shows the editor under a virtual X server with a window manager and saves
# two screenshots: the main window, then the About window over it.
#   sh scripts/screenshot.sh [output-folder]
set -eu
cd "$(dirname "$0")/.."
. scripts/xsession.sh
on_virtual_screen 640x480 '
    build/program/ziza & editor=$!
    sleep 2
    import -window root "$1/main.png"
    xdotool key alt+question
    sleep 0.5
    xdotool key a
    sleep 1
    import -window root "$1/about.png"
    kill $editor
' "$out"
echo "screenshots in $out"
