#!/bin/sh
# Splits and generates 1 MB and 10 MB documents, and compares the time with
# cp copying the document, and copying as many bytes as the two stages read
# and write. Run after a build: sh bench/core/run.sh
set -eu
top="$(cd "$(dirname "$0")/../.." && pwd)"
bench="$top/build/bench/core/bench_compile_stages"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

now() { date +%s%N; }
ms() { echo $(( ($(now) - $1) / 1000000 )); }

for size in 1 10; do
    echo "== $size MB"
    "$bench" make "$size" "$work/doc$size.txt"
    cat "$work/doc$size.txt" > /dev/null   # every run starts from a warm cache
    for run in 1 2 3; do
        "$bench" run "$work/doc$size.txt" "$work" | sed "s/^/run $run: /"
    done
    cat "$work/doc$size.txt" "$work/temp.ett" "$work/tmp.z80" > "$work/volume"
    for run in 1 2 3; do
        start=$(now); cp "$work/doc$size.txt" "$work/copy"; doc=$(ms "$start")
        start=$(now); cp "$work/volume" "$work/copy"; volume=$(ms "$start")
        echo "run $run: cp of the document $doc ms, cp of the bytes read and written $volume ms"
    done
done
