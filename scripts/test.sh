#!/bin/sh
# Builds everything and runs every test; exits non-zero when a test fails.
set -eu
cd "$(dirname "$0")/.."
sh scripts/build.sh
cd build
ctest --output-on-failure --timeout 600
