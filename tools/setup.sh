#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine (as root),
# then builds GLEW and GoogleTest with mingw-w64 for both Windows targets.
# Safe to run again: every step is skipped when its result is already there.
set -euo pipefail

DEPS=${QUARVEL_DEPS:-/opt/quarvel-deps}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
TRIPLES="x86_64-w64-mingw32 i686-w64-mingw32"
PACKAGES="g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
  mingw-w64-tools cmake ninja-build wine64 xvfb xauth x11-apps imagemagick
  libgl1-mesa-dri mesa-utils pocl-opencl-icd ocl-icd-libopencl1 clinfo
  libstb-dev nlohmann-json3-dev googletest dpkg-dev python3 ccache g++
  opencl-headers khronos-api libvulkan-dev libvulkan1 mesa-vulkan-drivers vulkan-tools libx11-dev"

log() { printf '[setup] %s\n' "$*"; }

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
if [ -n "$missing" ]; then
    log "installing:$missing"
    as_root apt-get update -qq
    # never add the i386 architecture: 32-bit processes cannot run here
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
fi

# GLEW from Debian's source package, compiled as a static library per target.
build_glew() {
    local triple=$1 out=$DEPS/$1
    [ -f "$out/lib/libglew32.a" ] && return 0
    local src=$DEPS/src/glew
    if [ ! -f "$src/src/glew.c" ]; then
        mkdir -p "$DEPS/src" && cd "$DEPS/src"
        if ! apt-get source --download-only glew >/dev/null 2>&1; then
            if ! grep -rqs 'deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
                log "enabling apt source indexes"
                as_root tee /etc/apt/sources.list.d/quarvel-deb-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
            fi
            as_root apt-get update -qq
            apt-get source --download-only glew >/dev/null
        fi
        rm -rf glew-extract && mkdir glew-extract
        tar -xf glew_*.orig.tar.* -C glew-extract
        rm -rf "$src" && mv glew-extract/* "$src" && rmdir glew-extract
    fi
    log "building GLEW for $triple"
    mkdir -p "$out/lib" "$out/include/GL" "$DEPS/obj/$triple"
    "$triple-gcc-posix" -O2 -DGLEW_STATIC -DGLEW_NO_GLU -I"$src/include" \
        -c "$src/src/glew.c" -o "$DEPS/obj/$triple/glew.o"
    "$triple-ar" rcs "$out/lib/libglew32.a" "$DEPS/obj/$triple/glew.o"
    cp "$src"/include/GL/*.h "$out/include/GL/"
}

# GoogleTest from /usr/src/googletest, cross-built per target.
build_gtest() {
    local triple=$1 out=$DEPS/$1
    [ -f "$out/lib/libgtest.a" ] && return 0
    log "building GoogleTest for $triple"
    local bdir=$DEPS/obj/$triple/googletest
    rm -rf "$bdir"
    cmake -S /usr/src/googletest -B "$bdir" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-$triple.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out" \
        -Dgtest_disable_pthreads=OFF -DBUILD_GMOCK=ON \
        -DCMAKE_CXX_FLAGS="-static" >/dev/null
    cmake --build "$bdir" >/dev/null
    cmake --install "$bdir" >/dev/null
}

# Header-only libraries from Debian, seen by the cross compilers through the
# deps folder (never /usr/include as a whole).
link_headers() {
    local out=$DEPS/$1/include
    mkdir -p "$out"
    [ -e "$out/nlohmann" ] || ln -s /usr/include/nlohmann "$out/nlohmann"
    [ -e "$out/stb" ] || ln -s /usr/include/stb "$out/stb"
    [ -e "$out/CL" ] || ln -s /usr/include/CL "$out/CL"
    # Vulkan: vulkan_core.h includes the video codec headers beside it.
    [ -e "$out/vulkan" ] || ln -s /usr/include/vulkan "$out/vulkan"
    [ -e "$out/vk_video" ] || ln -s /usr/include/vk_video "$out/vk_video"
}

as_root mkdir -p "$DEPS"
[ -w "$DEPS" ] || as_root chown "$(id -u):$(id -g)" "$DEPS"
for t in $TRIPLES; do
    (build_glew "$t")
    (build_gtest "$t")
    link_headers "$t"
done
exit 0
