#!/bin/sh
# ziza --compile against asm.bat alone on the same source, for documents of
# 100 and 600 display lines, in one run: the two commands alternate, and the
# ratio of each pair is kept, so a machine that speeds up or slows down
# between pairs does not tilt the result. Prints medians in milliseconds, and
# last what ziza --version alone takes: the floor of loading the executable
# and Qt Core, which every ziza --compile pays before it starts asm.bat.
#   sh bench/cli/run.sh [pairs]      (default 15; needs a build)
# With --quick: a 10-line document, one pair, to check that it still runs;
# its figures mean nothing. ZIZA_BUILD_DIR names the build folder (default
# build).
set -eu
cd "$(dirname "$0")/../.."
build=${ZIZA_BUILD_DIR:-build}
sizes="100 600"
if [ "${1:-}" = --quick ]; then
    sizes=10
    pairs=1
else
    pairs=${1:-15}
fi
program=$(mktemp -d)
trap 'rm -rf "$program"' EXIT
cp "$build/program/ziza" "$build/program/asm.bat" "$build/program/ion.inc" "$build/program/ionasm" "$program"
mkdir "$program/texts"

now_ms() { date +%s%N | cut -c1-13; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for lines in $sizes; do
    doc=$program/texts/text$lines.txt
    {
        printf 'Bench %s\r\nBENCH\r\n' "$lines"
        i=1
        while [ "$i" -le "$lines" ]; do
            printf 'Line %05d of the text\r\n' "$i"
            i=$((i + 1))
        done
    } >"$doc"
    # Once to leave the source in the program folder for asm.bat alone.
    "$program/ziza" --compile "$doc" >/dev/null
    : >"$program/ziza.ms"; : >"$program/asm.ms"; : >"$program/ratio"
    n=0
    while [ "$n" -lt "$pairs" ]; do
        t0=$(now_ms); "$program/ziza" --compile "$doc" >/dev/null
        t1=$(now_ms); "$program/asm.bat" tmp >/dev/null
        t2=$(now_ms)
        echo $((t1 - t0)) >>"$program/ziza.ms"
        echo $((t2 - t1)) >>"$program/asm.ms"
        echo "$((t1 - t0)) $((t2 - t1))" | awk '{ printf "%.3f\n", $1 / ($2 ? $2 : 1) }' >>"$program/ratio"
        n=$((n + 1))
    done
    echo "$lines display lines: ziza --compile $(median <"$program/ziza.ms") ms," \
        "asm.bat $(median <"$program/asm.ms") ms, ratio $(median <"$program/ratio") (median of $pairs pairs)"
done
: >"$program/version.ms"
n=0
while [ "$n" -lt "$pairs" ]; do
    t0=$(now_ms); "$program/ziza" --version >/dev/null
    t1=$(now_ms)
    echo $((t1 - t0)) >>"$program/version.ms"
    n=$((n + 1))
done
echo "ziza --version alone: $(median <"$program/version.ms") ms (median of $pairs runs)"
