#!/bin/sh
# Starts the editor as "ziza FILE" under a virtual X server and saves a
# screenshot of the window with the file open, and one of the File menu with
# its recent files. Needs xvfb, openbox, xdotool and imagemagick.
#   sh scripts/screenshot-open.sh [output-folder]
set -eu
cd "$(dirname "$0")/.."
. scripts/xsession.sh
mkdir -p "$work/texts" "$work/config"
printf 'Moby Dick\r\nMOBYDICK\r\nCall me Ishmael. Some years ago - never mind how long precisely - having little or no money in my purse, and nothing particular to interest me on shore, I thought I would sail about a little and see the watery part of the world.\r\n\r\nIt is a way I have of driving off the spleen.\r\n' \
    >"$work/texts/moby.txt"
export XDG_CONFIG_HOME="$work/config"
on_virtual_screen 640x480 '
    "$2/ziza" "$3/texts/moby.txt" & editor=$!
    sleep 2
    import -window root "$1/open.png"
    xdotool key alt+f
    sleep 1
    xdotool key r
    sleep 1
    import -window root "$1/recent.png"
    kill $editor
' "$out" "$PWD/build/program" "$work"
echo "screenshots in $out"
