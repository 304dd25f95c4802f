#!/usr/bin/env bash
# Start-up time of the viewer under Wine: from the process start to its main
# window ("Brindlo Quarvel") being visible, over fresh processes.
#
#   tools/bench-startup.sh [-b BUILD_DIR] [-p PROCESSES] [-e EXE]... [-- quarvel options]
#
# BUILD_DIR (default build/x86_64) holds bin/startup_timer.exe and the Wine
# prefix "wineprefix"; EXE defaults to its bin/quarvel.exe. Given several -e
# programs (say a build before and after a change), the runs take turns, one
# process of each per round, so that a machine whose load changes over time
# weighs on all of them alike. Each of the PROCESSES rounds (default 7)
# starts every program anew (cwd: BUILD_DIR/bin), waits for its visible main
# window, closes it and checks exit code 0. A first round warms Wine's caches
# and is left out. Prints median, minimum and maximum in ms per program.
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build/x86_64
PROCESSES=7
EXES=()
while [ $# -gt 0 ]; do
    case "$1" in
    -b) BUILD=$(cd "$2" && pwd); shift 2 ;;
    -p) PROCESSES=$2; shift 2 ;;
    -e) EXES+=("$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"); shift 2 ;;
    --) shift; break ;;
    *) echo "usage: bench-startup.sh [-b BUILD_DIR] [-p PROCESSES] [-e EXE]... [-- quarvel options]" >&2; exit 2 ;;
    esac
done
TIMER=$BUILD/bin/startup_timer.exe
PREFIX=$BUILD/wineprefix
[ ${#EXES[@]} -gt 0 ] || EXES=("$BUILD/bin/quarvel.exe")
for f in "$TIMER" "${EXES[@]}"; do
    [ -f "$f" ] || { echo "bench-startup: $f not built (cmake --build $BUILD --target quarvel startup_timer)" >&2; exit 1; }
done

started=0
if [ ! -f "$PREFIX/.persistent-server" ]; then
    "$ROOT/tools/wine-session" start "$PREFIX" || exit 1
    started=1
fi
samples=$(mktemp)
trap 'rm -f "$samples"; [ $started = 1 ] && "$ROOT/tools/wine-session" stop "$PREFIX"' EXIT

cd "$BUILD/bin"
for round in $(seq 0 "$PROCESSES"); do
    for i in "${!EXES[@]}"; do
        out=$("$ROOT/tools/wine-run" --prefix "$PREFIX" "$TIMER" --title "Brindlo" "${EXES[$i]}" "$@" 2>&1) || {
            printf '%s\n' "$out" >&2; echo "bench-startup: ${EXES[$i]} failed" >&2; exit 1; }
        [ "$round" = 0 ] && continue
        printf '%s\n' "$out" | awk -v i="$i" '$1 == "sample" { print i, $2 }' >> "$samples"
    done
done

echo "# process start to visible main window; $PROCESSES fresh processes each, after one warm-up; ms"
for i in "${!EXES[@]}"; do
    awk -v i="$i" '$1 == i { print $2 }' "$samples" | sort -g |
        awk -v name="${EXES[$i]}" '{ v[NR] = $1 } END {
            if (NR == 0) { print "bench-startup: no samples" > "/dev/stderr"; exit 1 }
            m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf "%-50s median %7.1f  min %7.1f  max %7.1f\n", name, m, v[1], v[NR] }'
done
