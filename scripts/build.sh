#!/bin/sh
# Installs what is missing, then configures and builds into ./build.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh
# Under CI (CI=true) warnings are errors and the benchmarks are left out.
ci_options=""
if [ "${CI:-}" = true ]; then
    ci_options="-DZIZA_WERROR=ON -DZIZA_BUILD_BENCHMARKS=OFF"
fi
# shellcheck disable=SC2086 # the options are separate words
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $ci_options >/dev/null
cmake --build build --parallel "$(nproc)"
