#!/usr/bin/env bash
# The main job: installs what is missing, builds the 64-bit programs and runs
# one under Wine.
#
#   tools/run.sh [--sim PROFILE] [PROGRAM [ARGS...]]
#
# PROGRAM is a name from build/x86_64/bin without .exe (default: quarvel, the
# viewer). --sim PROFILE runs it against the simulated
# vendor runtimes (standins/) with that profile: a path, or a name from
# standins/profiles such as nv-gtx480.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)

profile=""
if [ "${1:-}" = "--sim" ]; then
    [ $# -ge 2 ] || { echo "--sim needs a profile" >&2; exit 2; }
    profile=$2
    shift 2
    if [ ! -f "$profile" ]; then
        profile=$ROOT/standins/profiles/${profile%.ini}.ini
    fi
    [ -f "$profile" ] || { echo "no such profile: $2" >&2; exit 2; }
    profile=$(cd "$(dirname "$profile")" && pwd)/$(basename "$profile")
fi
program=${1:-quarvel}
[ $# -gt 0 ] && shift

"$ROOT/tools/setup.sh" >&2
"$ROOT/tools/build.sh" x86_64 >&2

exe=$ROOT/build/x86_64/bin/$program.exe
[ -f "$exe" ] || { echo "no such program: $exe" >&2; exit 2; }
prefix=()
if [ -n "$profile" ]; then
    export WINEPATH=$ROOT/build/x86_64/standins
    export QUARVEL_SIM_PROFILE=$profile
    # A simulated OpenCL runtime replaces Wine's own in a prefix of its own
    # (standins/README.md).
    if grep -q '^\[opencl\]' "$profile"; then
        prefix=(--prefix "$("$ROOT/tools/opencl-standin-prefix.sh" "$ROOT/build/x86_64")")
        export WINEDLLOVERRIDES="mscoree,mshtml=;opencl=n"
    fi
fi
# Programs look for their media and write their logs in the current folder.
cd "$(dirname "$exe")"
exec "$ROOT/tools/wine-run" "${prefix[@]}" "$exe" "$@"
