#!/usr/bin/env bash
# Prints the path of a Wine prefix whose "OpenCL.dll" is our stand-in
# (standins/opencl), making or refreshing it first:
#   tools/opencl-standin-prefix.sh BUILD_DIR
#
# Wine ships an OpenCL.dll of its own (it reaches the host's OpenCL, here
# PoCL). A fake copy of it sits in the prefix's system32, which the DLL search
# reaches before WINEPATH, so the stand-in cannot be reached through WINEPATH
# alone. This prefix is a copy of BUILD_DIR/wineprefix (the system DLLs hard
# linked, everything Wine writes copied) with the stand-in in system32 in
# place of the fake; programs run in it with WINEDLLOVERRIDES naming
# "opencl=n" so that Wine loads that file instead of its own runtime. The
# stand-in never goes beside the programs, and the tests' main prefix keeps
# Wine's own OpenCL.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:?usage: opencl-standin-prefix.sh BUILD_DIR}" && pwd)
BASE=$BUILD/wineprefix
SIM=$BUILD/wineprefix-opencl-standin
STANDIN=$BUILD/standins/OpenCL.dll
[ -f "$STANDIN" ] || { echo "no stand-in $STANDIN (build the standin_opencl target)" >&2; exit 1; }

exec 9>"$BUILD/.opencl-standin-prefix.lock"
flock 9
if [ ! -f "$BASE/system.reg" ]; then
    # The main prefix is made on its first use.
    "$ROOT/tools/wine-run" --prefix "$BASE" cmd /c exit >/dev/null 2>&1 || true
fi
if [ ! -f "$SIM/system.reg" ]; then
    rm -rf "$SIM.tmp"
    mkdir -p "$SIM.tmp"
    cp -a "$BASE/dosdevices" "$SIM.tmp/"
    cp -p "$BASE"/*.reg "$BASE/.update-timestamp" "$SIM.tmp/"
    cp -al "$BASE/drive_c" "$SIM.tmp/"
    # Only program files stay shared; anything Wine may write is a copy.
    find "$SIM.tmp/drive_c" -type f -links +1 ! \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.sys' \
        -o -iname '*.drv' -o -iname '*.acm' -o -iname '*.ocx' -o -iname '*.cpl' -o -iname '*.tlb' \
        -o -iname '*.ax' -o -iname '*.ds' -o -iname '*.mui' -o -iname '*.nls' \) -print0 |
        while IFS= read -r -d '' f; do cp -p "$f" "$f.copy" && mv -f "$f.copy" "$f"; done
    mv "$SIM.tmp" "$SIM"
fi
target=$SIM/drive_c/windows/system32/opencl.dll
if ! cmp -s "$STANDIN" "$target"; then
    rm -f "$target"  # break the hard link before writing
    cp "$STANDIN" "$target"
fi
echo "$SIM"
