#!/bin/sh
# Opens a 25-line text under a virtual X server, shows the calculator
# preview (F8) with the cursor on line 15, so on the text's 2nd screen, and
# saves a screenshot beside the 2nd screen that the compiled program draws on
# the emulated calculator of the tests (build/bench/ui/program_screens).
# Needs xvfb, openbox, xdotool and imagemagick.
#   sh scripts/screenshot-preview.sh [output-folder]
set -eu
cd "$(dirname "$0")/.."
. scripts/xsession.sh
mkdir -p "$work/config"
{
    printf 'Aper\347u\r\nAPERCU\r\n'
    i=1
    while [ $i -le 25 ]; do
        case $i in
            12) printf 'mmmmmmmmmmmmmmmmmmmmmmm\r\n' ;;
            14) printf '\223Caf\351\224,\t[na\357ve] \253\340\273\r\n' ;;
            *) printf 'Ligne %d : \351t\351 \340 No\353l\r\n' $i ;;
        esac
        i=$((i + 1))
    done
} >"$work/text.txt"
build/bench/ui/program_screens "$work/text.txt" "$work"
export XDG_CONFIG_HOME="$work/config"
on_virtual_screen 1280x640 '
    "$2/ziza" "$3/text.txt" & editor=$!
    sleep 2
    xdotool key F8
    sleep 1
    xdotool key ctrl+Home
    for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14; do xdotool key Down; done
    sleep 1
    import -window root "$1/preview.png"
    kill $editor
' "$out" "$PWD/build/program" "$work"
convert "$out/preview.png" \( "$work/screen2.png" -bordercolor white -border 16 \
    -gravity north -splice 0x24 -annotate +0+4 "emulated program, screen 2" \) \
    -background white -gravity north +append "$out/preview-beside-program.png"
echo "screenshots in $out"
