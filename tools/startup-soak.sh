#!/usr/bin/env bash
# Start-up under load: starts the viewer N times in a row beside a CPU load
# of its own and counts the starts that did not show the main window, ended
# by a crash or did not end with exit code 0.
#
#   tools/startup-soak.sh [-b BUILD_DIR] [-n STARTS] [-l LOAD_PROCESSES] [-t WINDOW_S]
#                         [-w HOLD_MS] [-o OUT_DIR] [-p PREFIX] [-e EXE] [-- quarvel options]
#
# Each start runs through bin/startup_timer.exe (cwd BUILD_DIR/bin, the Wine
# prefix PREFIX, default BUILD_DIR/wineprefix, and the stand-in runtimes of BUILD_DIR/standins,
# as the tests have them): the main window must be visible within WINDOW_S
# seconds (default 30), the viewer runs on for HOLD_MS (default 2000, so that
# every start-up probe is done or on its way), is closed and must end with
# exit code 0. STARTS defaults to 100.
#
# The load: LOAD_PROCESSES busy loops (default: one per processor), started
# before the first start and stopped at the end, also when the script is
# interrupted; on a machine where others build, theirs comes on top.
#
# Every start keeps Wine's output (WINEDEBUG, default "err+all,warn+seh,+loaddll":
# errors, exceptions and the libraries loaded, in their order) and the
# viewer's start-up trace (QUARVEL_STARTUP_TRACE, written as the steps happen,
# so a start that never ends still shows the steps it began). For a failed
# start both are kept in OUT_DIR/NNN-wine.txt and OUT_DIR/NNN-trace.txt
# (default OUT_DIR: BUILD_DIR/startup-soak), with, when the viewer's Linux
# process dumped core (core files are allowed for the run), a native backtrace
# of every thread from gdb in OUT_DIR/NNN-backtrace.txt; for a start that
# shows no window, gdb takes the viewer's native stacks shortly before the
# time-out, while it still hangs. A start that passed leaves nothing.
#
# Prints one line per failed start and a summary; exit code 0 when every
# start passed.
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build/x86_64
STARTS=100
LOAD=$(nproc)
WINDOW_S=30
HOLD=2000
OUT=""
EXE=""
PREFIX=""
usage() { sed -n '6,7p' "$0" | sed 's/^# *//; 1s/^/usage: /' >&2; exit 2; }
while [ $# -gt 0 ]; do
    case "$1" in
    -b) BUILD=$(cd "$2" && pwd); shift 2 ;;
    -n) STARTS=$2; shift 2 ;;
    -l) LOAD=$2; shift 2 ;;
    -t) WINDOW_S=$2; shift 2 ;;
    -w) HOLD=$2; shift 2 ;;
    -o) OUT=$2; shift 2 ;;
    -p) mkdir -p "$2"; PREFIX=$(cd "$2" && pwd); shift 2 ;;
    -e) EXE="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"; shift 2 ;;
    --) shift; break ;;
    *) usage ;;
    esac
done
for n in "$STARTS" "$LOAD" "$WINDOW_S" "$HOLD"; do
    case "$n" in ''|*[!0-9]*) echo "startup-soak: -n, -l, -t and -w take whole numbers" >&2; exit 2 ;; esac
done
OUT=${OUT:-$BUILD/startup-soak}
EXE=${EXE:-$BUILD/bin/quarvel.exe}
TIMER=$BUILD/bin/startup_timer.exe
PREFIX=${PREFIX:-$BUILD/wineprefix}
for f in "$TIMER" "$EXE"; do
    [ -f "$f" ] || { echo "startup-soak: $f not built (cmake --build $BUILD --target quarvel startup_timer)" >&2; exit 1; }
done
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
export WINEPATH=${WINEPATH:-$BUILD/standins}
export WINEDEBUG=${SOAK_WINEDEBUG:-err+all,warn+seh,+loaddll}
unset QUARVEL_SIM_PROFILE QUARVEL_DEMO_PROFILE

started=0
loaders=()
work=$(mktemp -d)
cleanup() {
    local pid
    for pid in "${loaders[@]}"; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
    [ $started = 1 ] && "$ROOT/tools/wine-session" stop "$PREFIX"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
if [ ! -f "$PREFIX/.persistent-server" ]; then
    "$ROOT/tools/wine-session" start "$PREFIX" || exit 1
    started=1
fi
for _ in $(seq 1 "$LOAD"); do
    ( while :; do :; done ) &
    loaders+=($!)
done
# Core files land in the crashing process's working folder (Wine runs the
# viewer's Linux process in the folder it was started from).
ulimit -c unlimited 2>/dev/null || echo "startup-soak: core files not allowed here; no backtraces" >&2

cd "$BUILD/bin"
failed=0 crashed=0 nowindow=0 badexit=0
visible=$work/visible
: > "$visible"
for i in $(seq 1 "$STARTS"); do
    tag=$(printf '%03d' "$i")
    trace=$work/trace.txt
    rm -f "$trace" core core.*
    rm -f "$work/hang-backtrace.txt"
    QUARVEL_STARTUP_TRACE="Z:${trace//\//\\}" timeout $((WINDOW_S + HOLD / 1000 + 60)) \
        "$ROOT/tools/wine-run" --prefix "$PREFIX" "$TIMER" --title Brindlo --hold "$HOLD" \
        --timeout $((WINDOW_S * 1000)) "$EXE" "$@" > "$work/out.txt" 2>&1 &
    runner=$!
    # A start still without its window shortly before the time-out is hung:
    # the native stacks of the viewer's threads are taken while it still
    # hangs (the timer then ends it).
    waited=0
    while kill -0 "$runner" 2>/dev/null; do
        sleep 0.5
        waited=$((waited + 1))
        if [ $waited = $((WINDOW_S * 2 - 6)) ] && ! grep -q '^sample' "$work/out.txt"; then
            for pid in $(pgrep -f "$(basename "$EXE")" | grep -vx "$$"); do
                # Wine's own processes only (not the shells or the timer).
                case "$(readlink "/proc/$pid/exe" 2>/dev/null)" in *wine*) ;; *) continue ;; esac
                grep -qa startup_timer "/proc/$pid/cmdline" 2>/dev/null && continue
                echo "### Linux process $pid: $(tr '\0' ' ' < "/proc/$pid/cmdline")"
                gdb -batch -q -p "$pid" -ex "thread apply all bt 40" 2>&1
            done > "$work/hang-backtrace.txt"
        fi
    done
    wait "$runner"
    rc=$?
    out=$(cat "$work/out.txt")
    ms=$(printf '%s\n' "$out" | tr -d '\r' | awk '$1 == "sample" { print $2 }')
    [ -n "$ms" ] && echo "$ms" >> "$visible"
    [ $rc = 0 ] && continue
    failed=$((failed + 1))
    why=$(printf '%s\n' "$out" | tr -d '\r' | grep -m1 '^startup_timer:' | sed 's/^startup_timer: //')
    case "$why" in
    *"ended before"*|*"signal"*) crashed=$((crashed + 1)) ;;
    *"no visible window"*) nowindow=$((nowindow + 1)) ;;
    *) badexit=$((badexit + 1)) ;;
    esac
    printf '%s\n' "$out" > "$OUT/$tag-wine.txt"
    [ -f "$trace" ] && cp "$trace" "$OUT/$tag-trace.txt"
    [ -s "$work/hang-backtrace.txt" ] && cp "$work/hang-backtrace.txt" "$OUT/$tag-backtrace.txt"
    core=$(ls -t core core.* 2>/dev/null | head -1)
    if [ -n "$core" ]; then
        gdb -batch -q -ex "thread apply all bt 30" /usr/lib/wine/wine64 "$core" \
            > "$OUT/$tag-backtrace.txt" 2>&1
        rm -f core core.*
    fi
    echo "start $tag: ${why:-exit $rc} (last step begun: $(awk '$1 == "begin" { s = $2 } END { print s }' \
        "$OUT/$tag-trace.txt" 2>/dev/null))"
done

median=$(sort -g "$visible" | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; else print "-" }')
slowest=$(sort -g "$visible" | tail -1)
echo "# $EXE: $((STARTS - failed)) of $STARTS starts passed ($crashed crashed, $nowindow without a window," \
     "$badexit other); visible median ${median} ms, slowest ${slowest:--} ms; $LOAD busy loops;" \
     "load average $(cut -d' ' -f1-3 /proc/loadavg); failed starts kept in $OUT"
[ $failed = 0 ]
