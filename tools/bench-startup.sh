#!/usr/bin/env bash
# Start-up time of the viewer under Wine: from the process start to its main
# window ("Brindlo Quarvel") being visible, over fresh processes.
#
#   tools/bench-startup.sh [-b BUILD_DIR] [-p PROCESSES] [-- quarvel options]
#
# BUILD_DIR (default build/x86_64) holds bin/quarvel.exe, bin/startup_timer.exe
# and the Wine prefix "wineprefix". Each of the PROCESSES (default 7) runs
# starts quarvel.exe anew (cwd: bin), waits for the visible main window, closes
# it and checks exit code 0. The first run, which also warms Wine's caches,
# is left out of the statistics. Prints median, minimum and maximum in ms.
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build/x86_64
PROCESSES=7
while [ $# -gt 0 ]; do
    case "$1" in
    -b) BUILD=$(cd "$2" && pwd); shift 2 ;;
    -p) PROCESSES=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "usage: bench-startup.sh [-b BUILD_DIR] [-p PROCESSES] [-- quarvel options]" >&2; exit 2 ;;
    esac
done
TIMER=$BUILD/bin/startup_timer.exe
EXE=$BUILD/bin/quarvel.exe
PREFIX=$BUILD/wineprefix
for f in "$TIMER" "$EXE"; do
    [ -f "$f" ] || { echo "bench-startup: $f not built (cmake --build $BUILD --target quarvel startup_timer)" >&2; exit 1; }
done

started=0
if [ ! -f "$PREFIX/.persistent-server" ]; then
    "$ROOT/tools/wine-session" start "$PREFIX" || exit 1
    started=1
fi
trap '[ $started = 1 ] && "$ROOT/tools/wine-session" stop "$PREFIX"' EXIT

cd "$BUILD/bin"
out=$("$ROOT/tools/wine-run" --prefix "$PREFIX" "$TIMER" --runs $((PROCESSES + 1)) --title "Brindlo" "$EXE" "$@" 2>&1) || {
    printf '%s\n' "$out" >&2; echo "bench-startup: a run failed" >&2; exit 1; }
printf '%s\n' "$out" | awk '$1 == "sample" { print $2 }' | tail -n +2 | sort -g |
    awk -v n="$PROCESSES" '{ v[NR] = $1 } END {
        if (NR == 0) { print "bench-startup: no samples" > "/dev/stderr"; exit 1 }
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "# quarvel.exe: process start to visible main window, %d fresh processes (after one warm-up)\n", NR
        printf "median %.1f ms  min %.1f ms  max %.1f ms\n", m, v[1], v[NR] }'
