#!/usr/bin/env bash
# Start-up time of the viewer under Wine: from the process start to its main
# window ("Brindlo Quarvel") being visible, and on to its first answer to
# input, over fresh processes, with the viewer's own account of each start-up
# step.
#
#   tools/bench-startup.sh [-b BUILD_DIR] [-p PROCESSES] [-w HOLD_MS] [-c] [-e EXE]... [-- quarvel options]
#
# BUILD_DIR (default build/x86_64) holds bin/startup_timer.exe and the Wine
# prefix "wineprefix"; EXE defaults to its bin/quarvel.exe. Given several -e
# programs (say a build before and after a change, and bin/idle_window.exe as
# the bare-window baseline), the runs take turns, one process of each per
# round, so that a machine whose load changes over time weighs on all of them
# alike. Each of the PROCESSES rounds (default 7) starts every program anew
# (cwd: BUILD_DIR/bin), waits for its visible main window, lets it run on for
# HOLD_MS (default 3000, so that the facts that come after the window are in
# its trace), closes it and checks exit code 0. A first round warms Wine's
# caches and is left out.
#
# As soon as the window is visible the timer clicks the middle of the OpenGL
# demo list (control 1135) with real input and waits until the list has
# opened: "interactive" is that moment, "input_lag" its distance from
# "visible" (goal: within 100 ms). The bare window (bin/idle_window.exe) gets
# a drop-down list of its own with the same id, so its figures are the least
# this Wine takes to show a window and to open a list. -c leaves the click out.
#
# Per program it prints median, minimum and maximum in ms of "visible",
# "interactive" and "input_lag" (the timer's measures) and, for a viewer that keeps a start-up trace
# (QUARVEL_STARTUP_TRACE), of every step it recorded: its duration and the
# moment it ended, counted from the process start (steps on worker threads
# overlap the others). "shown" is the main window's show request and "final"
# the moment every page holds its final facts. The options after -- go to every
# program (idle_window.exe ignores them).
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build/x86_64
PROCESSES=7
HOLD=3000
EXES=()
CLICK=1
DEMO_LIST=1135
while [ $# -gt 0 ]; do
    case "$1" in
    -b) BUILD=$(cd "$2" && pwd); shift 2 ;;
    -p) PROCESSES=$2; shift 2 ;;
    -w) HOLD=$2; shift 2 ;;
    -c) CLICK=0; shift ;;
    -e) EXES+=("$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"); shift 2 ;;
    --) shift; break ;;
    *) echo "usage: bench-startup.sh [-b BUILD_DIR] [-p PROCESSES] [-w HOLD_MS] [-c] [-e EXE]... [-- quarvel options]" >&2; exit 2 ;;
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
work=$(mktemp -d)
trap 'rm -rf "$work"; [ $started = 1 ] && "$ROOT/tools/wine-session" stop "$PREFIX"' EXIT
samples=$work/samples
: > "$samples"

cd "$BUILD/bin"
for round in $(seq 0 "$PROCESSES"); do
    for i in "${!EXES[@]}"; do
        title=Brindlo hold=$HOLD args=("$@") click=()
        if [ "$(basename "${EXES[$i]}")" = idle_window.exe ]; then
            title="Idle window" hold=0 args=("/combo=$DEMO_LIST")
        fi
        [ "$CLICK" = 1 ] && click=(--click-id "$DEMO_LIST")
        trace=$work/trace.txt
        rm -f "$trace"
        out=$(QUARVEL_STARTUP_TRACE="Z:${trace//\//\\}" "$ROOT/tools/wine-run" --prefix "$PREFIX" "$TIMER" \
            --title "$title" --hold "$hold" "${click[@]}" "${EXES[$i]}" "${args[@]}" 2>&1) || {
            printf '%s\n' "$out" >&2; echo "bench-startup: ${EXES[$i]} failed" >&2; exit 1; }
        [ "$round" = 0 ] && continue
        printf '%s\n' "$out" | tr -d '\r' | awk -v i="$i" '
            $1 == "sample" { v = $2; print i, "visible", $2, $2 }
            $1 == "interactive" { print i, "interactive", $2, $2; print i, "input_lag", $2 - v, $2 }' >> "$samples"
        [ -f "$trace" ] && awk -v i="$i" '$1 == "step" { print i, $2, $4 - $3, $4 }' "$trace" >> "$samples"
    done
done

stats() {  # median min max of the numbers on stdin
    sort -g | awk '{ v[NR] = $1 } END {
        if (NR == 0) { printf "%8s %8s %8s", "-", "-", "-"; exit }
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%8.1f %8.1f %8.1f", m, v[1], v[NR] }'
}

echo "# $PROCESSES fresh processes each, after one warm-up; ms; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in "${!EXES[@]}"; do
    echo "## ${EXES[$i]}"
    printf '%-14s %8s %8s %8s   %8s %8s %8s\n' step took_med min max ended_med min max
    for step in $(awk -v i="$i" '$1 == i && !seen[$2]++ { print $2 }' "$samples"); do
        took=$(awk -v i="$i" -v s="$step" '$1 == i && $2 == s { print $3 }' "$samples" | stats)
        ended=$(awk -v i="$i" -v s="$step" '$1 == i && $2 == s { print $4 }' "$samples" | stats)
        printf '%-14s %s   %s\n' "$step" "$took" "$ended"
    done
done
