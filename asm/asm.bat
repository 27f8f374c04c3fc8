#!/bin/sh
# asm.bat NAME: assembles NAME.z80 of this script's folder into NAME.83p (TI-83)
# and NAME.8xp (TI-83 Plus) in the same folder, for the Ion shell. Works from
# any current folder. Exits 0 only when both files are written; otherwise says
# why on standard error.
if [ "$#" -ne 1 ] || [ -z "$1" ]; then
    echo "usage: asm.bat NAME  (NAME.z80 next to this script)" >&2
    exit 2
fi
here=$(dirname "$0")
cd "$here" || { echo "asm.bat: cannot enter $here" >&2; exit 1; }
if [ ! -x ./ionasm ]; then
    echo "asm.bat: ionasm is missing from $(pwd); rebuild the program" >&2
    exit 1
fi
exec ./ionasm "$1"
