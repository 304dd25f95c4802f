#!/usr/bin/env bash
# Writes the driver keys of a simulation profile's display devices into a Wine
# prefix, so that the engine's registry procedures read them as they would on a
# machine with that adapter.
#
#   tools/sim-registry.sh PROFILE [PREFIX]
#
# PROFILE is a path, a name from standins/profiles (nv-gtx480), or "all" for
# every shipped profile. PREFIX defaults to $QUARVEL_WINEPREFIX, else
# build/x86_64/wineprefix (created when missing).
#
# Each [display] section of the profile names its driver key in device_key
# ("\Registry\Machine\System\CurrentControlSet\Control\Video\{...}\0000"); its
# "value NAME = TYPE:DATA" lines are that key's values (format in
# standins/README.md). The key is deleted and written anew, so values a
# profile drops do not linger. A profile without [display] writes nothing.
#
# The simulated NVML (nvml.dll of the build beside the prefix) is copied into
# the prefix's system folder, where the engine looks for it as NVIDIA's
# drivers install it; without an [nvml] section in the profile it refuses to
# load, as on a machine without it.
#
# For simulation mode set QUARVEL_SIM_PROFILE to the profile's path and put
# build/x86_64/standins on WINEPATH (tools/run.sh --sim PROFILE does all three).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: tools/sim-registry.sh PROFILE [PREFIX]" >&2; exit 2; }

profiles=()
if [ "$1" = "all" ]; then
    profiles=("$ROOT"/standins/profiles/*.ini)
else
    p=$1
    [ -f "$p" ] || p=$ROOT/standins/profiles/${1%.ini}.ini
    [ -f "$p" ] || { echo "no such profile: $1" >&2; exit 2; }
    profiles=("$p")
fi
PREFIX=${2:-${QUARVEL_WINEPREFIX:-$ROOT/build/x86_64/wineprefix}}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 "$ROOT/tools/sim_registry_reg.py" "$tmp/display.reg" "${profiles[@]}" || exit 1

if grep -q '^\[HKEY' "$tmp/display.reg"; then
    # regedit reads the file through Wine's Z: drive.
    "$ROOT/tools/wine-run" --prefix "$PREFIX" regedit /S "Z:${tmp//\//\\}\\display.reg"
fi

# The prefix's system folder holds 64-bit libraries (system32) and 32-bit ones
# (syswow64); the build beside the prefix says which one it is.
nvml="$(dirname "$PREFIX")/standins/nvml.dll"
if [ -f "$nvml" ] && [ -d "$PREFIX/drive_c/windows/system32" ]; then
    case "$(basename "$(dirname "$PREFIX")")" in
        i686) dest=$PREFIX/drive_c/windows/syswow64 ;;
        *) dest=$PREFIX/drive_c/windows/system32 ;;
    esac
    if [ -d "$dest" ]; then cp -f "$nvml" "$dest/nvml.dll"; fi
fi
