#!/usr/bin/env bash
# Every test: installs what is missing, builds both architectures (the 32-bit
# build must compile; only the 64-bit one can run here) and runs the whole
# CTest suite under one Wine session.
#
#   tools/test.sh [CTEST ARGS...]      e.g. tools/test.sh -R facade
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)

"$ROOT/tools/setup.sh"
echo "== building x86_64"
"$ROOT/tools/build.sh" x86_64 | tail -n 1
echo "== building i686"
"$ROOT/tools/build.sh" i686 | tail -n 1

PREFIX=$ROOT/build/x86_64/wineprefix
"$ROOT/tools/wine-session" start "$PREFIX"
trap '"$ROOT/tools/wine-session" stop "$PREFIX"' EXIT

echo "== testing x86_64 under Wine"
cd "$ROOT/build/x86_64"
# The end-to-end runs drive real windows under Wine on a shared screen; a
# test that fails is run once more before it counts (a fault fails twice).
ctest --output-on-failure -j2 --repeat until-pass:2 "$@"
