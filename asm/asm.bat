#!/bin/sh
# asm.bat NAME: assembles NAME.z80 of this script's folder into NAME.83p (TI-83)
# and NAME.8xp (TI-83 Plus) in the same folder, for the Ion shell. Works from
# any current folder. Exits 0 only when both files are written; otherwise says
# why on standard error.
if [ "$#" -ne 1 ] || [ -z "$1" ]; then
    echo "usage: asm.bat NAME  (NAME.z80 next to this script)" >&2
    exit 2
fi
# The folder is cut from $0 by parameter expansion: a command substitution
# such as $(dirname "$0") would drop line feeds that end the folder's name,
# and costs a process.
case $0 in
    */*) here=${0%/*} ;;
    *) here=. ;;
esac
cd "${here:-/}" || { echo "asm.bat: cannot enter $here" >&2; exit 1; }
if [ ! -x ./ionasm ]; then
    echo "asm.bat: ionasm is missing from $PWD; rebuild the program" >&2
    exit 1
fi
exec ./ionasm "$1"
