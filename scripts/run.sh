#!/bin/sh
# Builds the editor and starts it from its program folder.
set -eu
cd "$(dirname "$0")/.."
sh scripts/build.sh
exec build/program/ziza
