#!/usr/bin/env bash
# Fuzzes Nuvra's 3DS and RGBE readers for a bounded time: a native build
# with the address and undefined-behaviour sanitizers and a random-mutation
# loop. Fails on any crash, sanitizer report or broken invariant.
#   test_nuvra_fuzz.sh <build dir>   (NUVRA_FUZZ_SECONDS, default 25)
set -euo pipefail
BUILD=${1:?build dir}
SRC=${QUARVEL_SOURCE:-$(cd "$(dirname "$0")/../.." && pwd)}
SECONDS_BUDGET=${NUVRA_FUZZ_SECONDS:-25}
CXX_NATIVE=${CXX_NATIVE:-g++}
command -v "$CXX_NATIVE" >/dev/null || { echo "FAIL: no native C++ compiler ($CXX_NATIVE)"; exit 1; }
OUT=$BUILD/fuzz
mkdir -p "$OUT"
BIN=$OUT/nuvra_readers_fuzz
SOURCES=("$SRC/tests/fuzz/nuvra_readers_fuzz.cpp" "$SRC/nuvra/src/kd3dsReader.cpp" "$SRC/nuvra/src/kdImage.cpp"
         "$SRC/nuvra/src/kdMeshData.cpp" "$SRC/nuvra/src/kdMath.cpp")
newest=$(ls -t "${SOURCES[@]}" "$SRC"/nuvra/include/nuvra/*.h "$SRC/tests/support/NuvraFixtures.h" | head -1)
if [ ! -x "$BIN" ] || [ "$newest" -nt "$BIN" ]; then
    "$CXX_NATIVE" -std=c++17 -O1 -g -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer \
        -I "$SRC/nuvra/include" -I "$SRC/tests/support" "${SOURCES[@]}" -o "$BIN"
fi
# Seeds: the generated demo media when the build has them.
seeds=()
for f in "$BUILD/bin/media/models/knot.3DS" "$BUILD/bin/media/textures/galileo_cross.hdr"; do
    [ -f "$f" ] && seeds+=("$f")
done
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$BIN" "$SECONDS_BUDGET" 20261213 "${seeds[@]}"
