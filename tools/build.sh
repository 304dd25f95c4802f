#!/usr/bin/env bash
# Configures and builds one target architecture:  tools/build.sh [x86_64|i686]
# Output: build/<arch>/bin (programs, tests) and build/<arch>/standins.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
ARCH=${1:-x86_64}
case "$ARCH" in
x86_64|i686) ;;
*) echo "usage: tools/build.sh [x86_64|i686]" >&2; exit 2 ;;
esac
BUILD=$ROOT/build/$ARCH
if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-$ARCH-w64-mingw32.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$BUILD" -- -j"$(nproc)"
