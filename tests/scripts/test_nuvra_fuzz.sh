#!/usr/bin/env bash
# Fuzzes Nuvra's 3DS and RGBE readers for a bounded time: a native build
# with the address and undefined-behaviour sanitizers and a random-mutation
# loop. Fails on any crash, sanitizer report or broken invariant.
#   test_nuvra_fuzz.sh <build dir>   (NUVRA_FUZZ_SECONDS, default 20)
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
SECONDS_BUDGET=${NUVRA_FUZZ_SECONDS:-20}
CXX_NATIVE=${CXX_NATIVE:-g++}
command -v "$CXX_NATIVE" >/dev/null || { echo "FAIL: no native C++ compiler ($CXX_NATIVE)"; exit 1; }
OUT=$BUILD/fuzz
mkdir -p "$OUT"
FUZZ=$OUT/nuvra_readers_fuzz
SOURCES=("$ROOT/tests/fuzz/nuvra_readers_fuzz.cpp" "$ROOT/nuvra/src/kd3dsReader.cpp" "$ROOT/nuvra/src/kdImage.cpp"
         "$ROOT/nuvra/src/kdMeshData.cpp" "$ROOT/nuvra/src/kdMath.cpp")
FLAGS=(-std=c++17 -O1 -g -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
       -I "$ROOT/nuvra/include" -I "$ROOT/tests/support")
# One object per source, rebuilt when the source or any header is newer, two
# at a time (the image decoder is the slow one).
newest_header=$(ls -t "$ROOT"/nuvra/include/nuvra/*.h "$ROOT/tests/support/NuvraFixtures.h" "$ROOT/tests/support/FuzzRng.h" | head -1)
objects=()
pids=()
for src in "${SOURCES[@]}"; do
    obj=$OUT/$(basename "${src%.cpp}").o
    objects+=("$obj")
    if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ "$newest_header" -nt "$obj" ]; then
        "$CXX_NATIVE" "${FLAGS[@]}" -c "$src" -o "$obj" &
        pids+=($!)
        if [ ${#pids[@]} -ge 2 ]; then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
    fi
done
for p in "${pids[@]}"; do wait "$p"; done
"$CXX_NATIVE" "${FLAGS[@]}" "${objects[@]}" -o "$FUZZ"
# Seeds: the generated demo media when the build has them.
seeds=()
for f in "$BIN/media/models/knot.3DS" "$BIN/media/textures/galileo_cross.hdr"; do
    [ -f "$f" ] && seeds+=("$f")
done
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$FUZZ" "$SECONDS_BUDGET" 20261213 "${seeds[@]}"
