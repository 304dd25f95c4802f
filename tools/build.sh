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
# A compiler cache, when installed, makes rebuilds in other checkouts cheap
# (paths are hashed relative to the checkout).
launcher=()
if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR=$ROOT CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-$ARCH-w64-mingw32.cmake" \
        -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
fi
cmake --build "$BUILD" -- -j"$(nproc)"
