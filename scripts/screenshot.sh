#!/bin/sh
# Shows the editor under a virtual X server with a window manager and saves
# two screenshots: the main window, then the About window over it.
# Needs xvfb, openbox, xdotool and imagemagick (not part of the setup).
#   sh scripts/screenshot.sh [output-folder]
set -eu
cd "$(dirname "$0")/.."
out=${1:-/tmp/ziza-shots}
mkdir -p "$out"
xvfb-run -a -s "-screen 0 640x480x24 -dpi 96" sh -c '
    openbox & wm=$!
    sleep 1
    build/program/ziza & editor=$!
    sleep 2
    import -window root "$0/main.png"
    xdotool key alt+question
    sleep 0.5
    xdotool key a
    sleep 1
    import -window root "$0/about.png"
    kill $editor $wm
' "$out"
echo "screenshots in $out"
