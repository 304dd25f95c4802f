#!/usr/bin/env bash
# Measures the engine's start-up under Wine, step by step: the hardware probe,
# the OpenGL probe, the CPU speed measurement (and, for comparison, the system
# facts alone, the DirectX detection and a whole init + shutdown).
#
#   tools/bench-init.sh [-b BUILD_DIR] [-p PROCESSES] [-r RUNS] [-- bench_init options]
#
# BUILD_DIR (default build/x86_64) holds bin/bench_init.exe and the Wine prefix
# "wineprefix". Each of the PROCESSES (default 5) fresh processes runs every
# step RUNS times (default 3). The first run of a process is cold (libraries
# and Wine's display and GL state set up for the first time), the later ones
# warm; the table gives median, minimum and maximum of each, in milliseconds.
# Options after -- go to bench_init.exe (--split, --gl 3.3, --no-cpu-speed,
# --no-directx).
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build/x86_64
PROCESSES=5
RUNS=3
while [ $# -gt 0 ]; do
    case "$1" in
    -b) BUILD=$(cd "$2" && pwd); shift 2 ;;
    -p) PROCESSES=$2; shift 2 ;;
    -r) RUNS=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "usage: bench-init.sh [-b BUILD_DIR] [-p PROCESSES] [-r RUNS] [-- bench_init options]" >&2; exit 2 ;;
    esac
done
EXE=$BUILD/bin/bench_init.exe
PREFIX=$BUILD/wineprefix
[ -f "$EXE" ] || { echo "bench-init: $EXE not built (cmake --build $BUILD --target bench_init)" >&2; exit 1; }

started=0
if [ ! -f "$PREFIX/.persistent-server" ]; then
    "$ROOT/tools/wine-session" start "$PREFIX" || exit 1
    started=1
fi
samples=$(mktemp)
trap 'rm -f "$samples"; [ $started = 1 ] && "$ROOT/tools/wine-session" stop "$PREFIX"' EXIT

for p in $(seq 1 "$PROCESSES"); do
    out=$("$ROOT/tools/wine-run" --prefix "$PREFIX" "$EXE" --runs "$RUNS" "$@" 2>/dev/null) || {
        echo "bench-init: bench_init.exe failed in process $p" >&2; exit 1; }
    [ "$p" = 1 ] && printf '%s\n' "$out" | awk '$1 == "info" { print "# " $2 ": " $3 }'
    printf '%s\n' "$out" | awk '$1 == "sample" { print ($2 == 1 ? "cold" : "warm"), $3, $4 }' >> "$samples"
done

echo "# $PROCESSES processes x $RUNS runs; milliseconds"
printf '%-12s %5s %10s %10s %10s   %5s %10s %10s %10s\n' step cold cold_med cold_min cold_max warm warm_med warm_min warm_max
for step in $(awk '!seen[$2]++ { print $2 }' "$samples"); do
    line=$(printf '%-12s' "$step")
    for kind in cold warm; do
        stats=$(awk -v k="$kind" -v s="$step" '$1 == k && $2 == s { print $3 }' "$samples" | sort -g |
            awk '{ v[NR] = $1 } END {
                if (NR == 0) { printf "%5s %10s %10s %10s", 0, "-", "-", "-"; exit }
                m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                printf "%5d %10.1f %10.1f %10.1f", NR, m, v[1], v[NR] }')
        line="$line $stats  "
    done
    echo "$line"
done
