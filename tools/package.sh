#!/usr/bin/env bash
# Portable release archives: the viewer, the monitor and the engine's console
# report with their media, the PCI ID list (pci.ids), a user README and the
# notices of the libraries built into them and of pci.ids.
#
#   tools/package.sh [--out DIR]                    both architectures, clean
#   tools/package.sh --prebuilt BUILD [--out DIR]   one built folder as it is
#
# Without --prebuilt, the committed tree of HEAD (git archive: nothing
# untracked or uncommitted leaks in) is built afresh for both architectures
# in build/package/ and packed into DIR (default dist/):
#   quarvel-<version>-win32.zip, quarvel-<version>-win64.zip, SHA256SUMS
# The build is reproducible: the same commit gives byte-identical archives
# (compile and link time from the commit's date, build paths mapped away, no
# PE time stamps, archive entries sorted with fixed dates and attributes).
#
# --prebuilt BUILD packs the programs of an already built folder (e.g.
# build/x86_64), for tests that check an archive without a second build; it
# may be given twice (one folder per architecture).
set -euo pipefail
shopt -s inherit_errexit
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=$ROOT/dist
prebuilt=()
while [ $# -gt 0 ]; do
    case "$1" in
    --out) OUT=$2; shift 2 ;;
    --prebuilt) prebuilt+=("$(cd "$2" && pwd)"); shift 2 ;;
    *) echo "usage: tools/package.sh [--prebuilt BUILD]... [--out DIR]" >&2; exit 2 ;;
    esac
done
mkdir -p "$OUT" && OUT=$(cd "$OUT" && pwd)
# The version and the README come from HEAD, like the programs themselves: an
# edit in the working tree never names or describes an archive.
committed() { git -C "$ROOT" show "HEAD:$1"; }
VERSION=$(committed CMakeLists.txt | sed -n 's/^project(Quarvel VERSION \([0-9.]*\).*/\1/p')
[ -n "$VERSION" ] || { echo "package: no project VERSION in HEAD's CMakeLists.txt" >&2; exit 1; }
README=$(committed README.md)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$ROOT" log -1 --format=%ct HEAD)}

# arch_of BUILD: x86_64 or i686, from the toolchain the folder was configured with.
arch_of() {
    sed -n 's|^CMAKE_TOOLCHAIN_FILE:[A-Z]*=.*toolchain-\([a-z0-9_]*\)-w64-mingw32\.cmake$|\1|p' "$1/CMakeCache.txt"
}

# clean_build ARCH: configures and builds the shipped programs of the exported
# tree into build/package/ARCH; prints that folder.
PKG=$ROOT/build/package
clean_build() {
    local arch=$1 launcher=()
    if command -v ccache > /dev/null 2>&1; then
        export CCACHE_BASEDIR=$PKG CCACHE_NOHASHDIR=1
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    # Build paths become /quarvel in every file name the compiler keeps
    # (__FILE__, assertions); the linker leaves the PE time stamp at zero and
    # the symbol tables out.
    local map="-ffile-prefix-map=$PKG=/quarvel"
    cmake -S "$PKG/src" -B "$PKG/$arch" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$PKG/src/cmake/toolchain-$arch-w64-mingw32.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
        -DCMAKE_C_FLAGS="$map" -DCMAKE_CXX_FLAGS="$map" \
        -DCMAKE_EXE_LINKER_FLAGS="-s -Wl,--no-insert-timestamp" "${launcher[@]}" > /dev/null
    cmake --build "$PKG/$arch" --target quarvel orvane_monitor pelicor demo_media opencl_kernels pci_ids \
        -- -j"$(nproc)" | tail -n 1 >&2
    echo "$PKG/$arch"
}

# notices ARCH: the third-party notices of what the programs link, each with
# the licence text of the package that provides it (CR LF is added later).
notices() {
    local triple=$1-w64-mingw32 name what file package
    local table="GLEW|OpenGL extension loading, in all three programs|/opt/quarvel-deps/src/glew/LICENSE.txt
stb_image|picture decoding, in quarvel.exe|/usr/include/stb/stb_image.h
JSON for Modern C++ (nlohmann-json)|JSON documents, in pelicor.exe|/usr/include/nlohmann/json.hpp
mingw-w64 runtime and winpthreads|program start-up, C runtime glue and threads, in all three programs|$($triple-gcc-posix -print-file-name=libwinpthread.a)
GCC runtime libraries (libstdc++, libgcc)|the C++ standard library, in all three programs (GCC Runtime Library Exception)|$($triple-g++-posix -print-file-name=libstdc++.a)"
    # One look-up in the package database for every file the table names.
    local owners
    owners=$(cut -d'|' -f3 <<< "$table" | grep -v '^/opt/' | xargs readlink -f | xargs dpkg -S)
    echo "Quarvel $VERSION - third-party notices"
    echo
    echo "quarvel.exe, gpu.exe and pelicor.exe are linked statically; these parts of others are built into them."
    while IFS='|' read -r name what file; do
        echo
        echo "=============================================================================="
        echo "$name: $what"
        echo "=============================================================================="
        echo
        if [ "${file#/opt/}" != "$file" ]; then
            cat "$file"
        else
            package=$(grep -F ": $(readlink -f "$file")" <<< "$owners" | head -n 1 | cut -d: -f1)
            [ -f "/usr/share/doc/$package/copyright" ] || { echo "package: no licence for $file" >&2; exit 1; }
            echo "(from the Debian package $package)"
            echo
            cat "/usr/share/doc/$package/copyright"
        fi
    done <<< "$table"
    # Shipped beside the programs, read when neither GPU table knows a device.
    package=$(dpkg -S "$(readlink -f /usr/share/misc/pci.ids)" | head -n 1 | cut -d: -f1)
    [ -f "/usr/share/doc/$package/copyright" ] || { echo "package: no licence for pci.ids" >&2; exit 1; }
    echo
    echo "=============================================================================="
    echo "The PCI ID list (pci.ids): names of devices the GPU database does not know, the file pci.ids beside the programs"
    echo "=============================================================================="
    echo
    echo "(from the Debian package $package)"
    echo
    cat "/usr/share/doc/$package/copyright"
}

# user_readme: the user part of HEAD's README.md (up to the developers'
# heading), without its pictures and source comments.
user_readme() {
    {
        echo "Quarvel $VERSION"
        sed -n '/^# For developers/q; p' <<< "$README" | tail -n +2 | sed -e '/^!\[/d' -e '/^<!--.*-->$/d'
    } | cat -s
}

# windows_text: CR LF line ends and a UTF-8 byte-order mark, by which Notepad
# and the other Windows tools tell UTF-8 from the ANSI code page.
windows_text() {
    printf '\xef\xbb\xbf'
    sed 's/$/\r/'
}

# pack ARCH BUILD: writes the archive of one architecture.
pack() {
    local arch=$1 build=$2 bits name stage
    case "$arch" in x86_64) bits=64 ;; i686) bits=32 ;; *) echo "package: unknown architecture $arch" >&2; exit 1 ;; esac
    name=quarvel-$VERSION-win$bits
    stage=$(mktemp -d)
    mkdir -p "$stage/$name"
    for f in quarvel.exe gpu.exe pelicor.exe; do
        [ -f "$build/bin/$f" ] || { echo "package: $build/bin/$f is missing" >&2; exit 1; }
        cp "$build/bin/$f" "$stage/$name/"
    done
    [ -d "$build/bin/media" ] || { echo "package: $build/bin/media is missing" >&2; exit 1; }
    cp -r "$build/bin/media" "$stage/$name/media"
    [ -f "$build/bin/pci.ids" ] || { echo "package: $build/bin/pci.ids is missing" >&2; exit 1; }
    cp "$build/bin/pci.ids" "$stage/$name/pci.ids"
    user_readme | windows_text > "$stage/$name/README.txt"
    notices "$arch" | windows_text > "$stage/$name/THIRD-PARTY-NOTICES.txt"
    python3 - "$stage" "$name" "$OUT/$name.zip" <<'PY'
import os, sys, time, zipfile
stage, name, out = sys.argv[1:4]
# Entries sorted, dated at the commit (the zip format starts in 1980), with
# the same attributes on every machine.
stamp = time.gmtime(max(int(os.environ["SOURCE_DATE_EPOCH"]), 315532800))[:6]
paths = []
for folder, dirs, files in os.walk(os.path.join(stage, name)):
    paths += [os.path.relpath(os.path.join(folder, f), stage) for f in files]
with zipfile.ZipFile(out + ".tmp", "w") as z:
    for path in sorted(p.replace(os.sep, "/") for p in paths):
        info = zipfile.ZipInfo(path, stamp)
        info.create_system = 0
        info.external_attr = 0x20  # FILE_ATTRIBUTE_ARCHIVE
        info.compress_type = zipfile.ZIP_DEFLATED
        with open(os.path.join(stage, path), "rb") as f:
            z.writestr(info, f.read())
os.replace(out + ".tmp", out)
PY
    rm -rf "$stage"
    echo "$OUT/$name.zip"
}

zips=()
if [ ${#prebuilt[@]} -gt 0 ]; then
    for build in "${prebuilt[@]}"; do
        arch=$(arch_of "$build")
        [ -n "$arch" ] || { echo "package: $build is not a configured build folder" >&2; exit 1; }
        zips+=("$(pack "$arch" "$build")")
    done
else
    git -C "$ROOT" diff --quiet HEAD || echo "package: uncommitted changes are left out (HEAD is packed)" >&2
    rm -rf "$PKG"
    mkdir -p "$PKG/src"
    git -C "$ROOT" archive --format=tar HEAD | tar -x -C "$PKG/src"
    for arch in i686 x86_64; do
        echo "== building $arch" >&2
        zips+=("$(pack "$arch" "$(clean_build "$arch")")")
    done
fi
(cd "$OUT" && sha256sum "${zips[@]##*/}" > SHA256SUMS)
cat "$OUT/SHA256SUMS"
