#!/usr/bin/env bash
# The monitor's CPU cost under Wine: the CPU time that gpu.exe uses per minute
# in steady state, beside that of an idle Win32 window (idle_window.exe) under
# the same Wine as the baseline.
#
#   tools/bench-monitor.sh [-b BUILD_DIR] [--seconds N] [--warmup N] [--runs N]
#                          [--profile FILE|none] [--program EXE] [--args TEXT] [--no-build]
#                          [--log] [--before EXE] [--floor]
#
# Every run does the same: in one Wine session of its own (a private prefix
# BUILD_DIR/bench-wineprefix, its own wineserver and Xvfb) it starts the
# baseline window, waits the warm-up (default 10 s), measures for --seconds
# (default 60), stops it; then the same for the monitor. Measured are the
# CPU time of the Linux process that runs the exe and, over the same period,
# that of the session's wineserver, which serves that process's window and
# synchronisation calls (the scheduler's run time of each thread, exact to
# the nanosecond). Both are reported,
# and their sum. With --runs N (default 1) each figure is the median of N
# runs.
#
# The monitor runs with WINEPATH=BUILD_DIR/standins and QUARVEL_SIM_PROFILE
# set to the profile (default standins/profiles/mixed-3gpu.ini, the mixed
# NVIDIA and AMD machine with three GPUs; else mixed.ini, else an NVIDIA or
# AMD profile); the baseline runs with the same environment. --program measures
# another exe instead of gpu.exe, --args passes it arguments (the monitor's
# "/detailed_view", for example).
#
# --log measures the program a second time in the same run, writing a sensor
# log every second ("/log=FILE" into a scratch folder; the rows written are
# counted). --before EXE measures an older build the same way (without the
# log), so a change is seen side by side with what it replaces. Each case is
# reported against the idle window. --floor measures, as one more case, the
# idle window woken once a second to redraw one line of text ("/tick"): the
# least any once-a-second view costs under this Wine, against which the
# program's overhead can be judged.
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build/x86_64
SECONDS_MEASURED=60
WARMUP=10
RUNS=1
PROFILE=""
PROGRAM=""
ARGS=""
BUILD_FIRST=1
WITH_LOG=0
BEFORE=""
WITH_FLOOR=0
usage() {
    sed -n '6,8p' "$0" | sed 's/^# *//; 1s/^/usage: /' >&2
    exit 2
}
while [ $# -gt 0 ]; do
    case "$1" in
    -b|--build) [ $# -ge 2 ] || usage; mkdir -p "$2"; BUILD=$(cd "$2" && pwd); shift 2 ;;
    --seconds) [ $# -ge 2 ] || usage; SECONDS_MEASURED=$2; shift 2 ;;
    --warmup) [ $# -ge 2 ] || usage; WARMUP=$2; shift 2 ;;
    --runs) [ $# -ge 2 ] || usage; RUNS=$2; shift 2 ;;
    --profile) [ $# -ge 2 ] || usage; PROFILE=$2; shift 2 ;;
    --program) [ $# -ge 2 ] || usage; PROGRAM=$2; shift 2 ;;
    --args) [ $# -ge 2 ] || usage; ARGS=$2; shift 2 ;;
    --no-build) BUILD_FIRST=0; shift ;;
    --log) WITH_LOG=1; shift ;;
    --before) [ $# -ge 2 ] || usage; BEFORE=$2; shift 2 ;;
    --floor) WITH_FLOOR=1; shift ;;
    -h|--help) usage ;;
    *) echo "bench-monitor: unknown option $1" >&2; usage ;;
    esac
done
for n in "$SECONDS_MEASURED" "$WARMUP" "$RUNS"; do
    case "$n" in ''|*[!0-9]*) echo "bench-monitor: --seconds, --warmup and --runs take whole numbers" >&2; exit 2 ;; esac
done
[ "$SECONDS_MEASURED" -gt 0 ] && [ "$RUNS" -gt 0 ] || { echo "bench-monitor: --seconds and --runs must be positive" >&2; exit 2; }

log() { printf 'bench-monitor: %s\n' "$*" >&2; }

# Build what is missing (the monitor only when its sources are there).
if [ "$BUILD_FIRST" = 1 ]; then
    if [ ! -f "$BUILD/build.ninja" ]; then
        log "configuring $BUILD"
        cmake -S "$ROOT" -B "$BUILD" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-x86_64-w64-mingw32.cmake" \
            -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
    fi
    targets="idle_window"
    if [ -z "$PROGRAM" ] && [ -f "$ROOT/monitor/CMakeLists.txt" ]; then targets="$targets orvane_monitor"; fi
    [ -f "$ROOT/standins/CMakeLists.txt" ] && targets="$targets standins/all"
    log "building: $targets"
    cmake --build "$BUILD" --target $targets >/dev/null 2>&1 || log "the build failed; measuring what is built"
fi

BASELINE=$BUILD/bin/idle_window.exe
[ -n "$PROGRAM" ] || PROGRAM=$BUILD/bin/gpu.exe
[ -f "$BASELINE" ] || { log "$BASELINE is missing"; exit 1; }
[ -f "$PROGRAM" ] || { log "$PROGRAM is missing"; exit 1; }
[ -z "$BEFORE" ] || [ -f "$BEFORE" ] || { log "$BEFORE is missing"; exit 1; }

if [ -z "$PROFILE" ]; then
    for p in mixed-3gpu mixed; do
        PROFILE=$ROOT/standins/profiles/$p.ini
        [ -f "$PROFILE" ] && break
    done
    if [ ! -f "$PROFILE" ]; then
        PROFILE=$(ls "$ROOT"/standins/profiles/nv-*.ini "$ROOT"/standins/profiles/amd-*.ini 2>/dev/null | head -n 1)
        log "no mixed profile; using ${PROFILE:-none}"
    fi
fi
[ "$PROFILE" = none ] && PROFILE=""
if [ -n "$PROFILE" ]; then
    [ -f "$PROFILE" ] || { log "profile $PROFILE not found"; exit 1; }
    PROFILE=$(cd "$(dirname "$PROFILE")" && pwd)/$(basename "$PROFILE")
    export QUARVEL_SIM_PROFILE=$PROFILE
else
    unset QUARVEL_SIM_PROFILE
fi
export WINEPATH=$BUILD/standins

# One session of our own: a private prefix, wineserver and Xvfb, so that no
# test running beside us adds to the wineserver's time.
PREFIX=$BUILD/bench-wineprefix
unset DISPLAY
export QUARVEL_OWN_XVFB=1
"$ROOT/tools/wine-session" start "$PREFIX" >/dev/null 2>&1 || { log "could not start the Wine session"; exit 1; }
# The simulated NVML where the engine looks for it, the prefix's system folder
# (a profile without [nvml] makes it refuse to load, as without NVML).
if [ -f "$BUILD/standins/nvml.dll" ] && [ -d "$PREFIX/drive_c/windows/system32" ]; then
    cp -f "$BUILD/standins/nvml.dll" "$PREFIX/drive_c/windows/system32/nvml.dll"
fi
RUNNER_PID=""
EXE_PID=""
cleanup() {
    [ -n "$EXE_PID" ] && kill "$EXE_PID" 2>/dev/null
    [ -n "$RUNNER_PID" ] && wait "$RUNNER_PID" 2>/dev/null
    "$ROOT/tools/wine-session" stop "$PREFIX" >/dev/null 2>&1
    rm -f "$samples"
    rm -rf "$scratch"
}
samples=$(mktemp)
scratch=$(mktemp -d)
trap cleanup EXIT
trap 'exit 130' INT TERM

# The wineserver of a prefix works in /tmp/.wine-UID/server-DEV-INODE.
server_dir=$(printf 'server-%s-%x' "$(stat -c '%D' "$PREFIX")" "$(stat -c '%i' "$PREFIX")")
SERVER_PID=""
for p in $(pgrep -x wineserver64; pgrep -x wineserver); do
    case "$(readlink "/proc/$p/cwd" 2>/dev/null)" in */"$server_dir") SERVER_PID=$p; break ;; esac
done
[ -n "$SERVER_PID" ] || { log "cannot find the session's wineserver"; exit 1; }

XVFB_PID=""
[ -f "$PREFIX/.xvfb" ] && read -r _ XVFB_PID < "$PREFIX/.xvfb"

# CPU time of a process in nanoseconds: the scheduler's run time of each of
# its threads (/proc/PID/task/*/schedstat), exact to the nanosecond where
# utime + stime counts 10 ms ticks, too coarse for a cost of a few ms a
# second. The threads of the programs measured live as long as the program.
cpu_ns() {
    local sum
    sum=$(cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { if (NR) printf "%.0f", s; else exit 1 }') ||
        return 1
    echo "$sum"
}

now() { date +%s.%N; }

# measure LABEL EXE [ARGS]: one warm-up and measurement of one program.
measure() {
    local label=$1 exe=$2 args=$3 name
    name=$(basename "$exe")
    # shellcheck disable=SC2086
    "$ROOT/tools/wine-run" --prefix "$PREFIX" "$exe" $args >/dev/null 2>&1 &
    RUNNER_PID=$!
    EXE_PID=""
    for _ in $(seq 1 300); do
        for c in $(pgrep -P "$RUNNER_PID"); do
            [ "$(cat "/proc/$c/comm" 2>/dev/null)" = "${name:0:15}" ] && EXE_PID=$c
        done
        [ -n "$EXE_PID" ] && break
        kill -0 "$RUNNER_PID" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$EXE_PID" ] || { log "$name did not start"; exit 1; }
    # Show what is on the screen (a failed start shows an error box, not the
    # window); the warm-up absorbs the driver's own cost.
    if [ "$run" = 1 ] && [ -f "$BUILD/bin/uidriver.exe" ]; then
        sleep 2
        "$ROOT/tools/wine-run" --prefix "$PREFIX" "$BUILD/bin/uidriver.exe" list-windows any-process=1 2>/dev/null |
            sed -n 's/^windows=/# windows with '"$name"': /p'
    fi
    sleep "$WARMUP"
    kill -0 "$EXE_PID" 2>/dev/null || { log "$name ended during the warm-up"; exit 1; }
    local e0 s0 x0=0 t0 e1 s1 x1=0 t1
    e0=$(cpu_ns "$EXE_PID") && s0=$(cpu_ns "$SERVER_PID") || { log "cannot read /proc"; exit 1; }
    [ -n "$XVFB_PID" ] && x0=$(cpu_ns "$XVFB_PID")
    t0=$(now)
    sleep "$SECONDS_MEASURED"
    e1=$(cpu_ns "$EXE_PID") && s1=$(cpu_ns "$SERVER_PID") || { log "$name ended while measured"; exit 1; }
    [ -n "$XVFB_PID" ] && x1=$(cpu_ns "$XVFB_PID")
    t1=$(now)
    kill "$EXE_PID" 2>/dev/null
    wait "$RUNNER_PID" 2>/dev/null
    EXE_PID=""
    RUNNER_PID=""
    # CPU seconds per minute of wall time.
    awk -v l="$label" -v n="$label" -v e=$((e1 - e0)) -v s=$((s1 - s0)) -v x=$((x1 - x0)) \
        -v w="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" \
        'BEGIN { f = 60 / w / 1e9; printf "%s %s %.4f %.4f %.4f %.4f\n", l, n, e * f, s * f, (e + s) * f, x * f }' >> "$samples"
    tail -n 1 "$samples" | awk -v r="$run" '{
        printf "# run %d: %-16s exe %.3f  wineserver %.3f  total %.3f CPU s/min  (Xvfb %.3f)\n", r, $2, $3, $4, $5, $6 }'
}

# The rows of a sensor log and the seconds they span (the log's own clock).
log_rows() {
    python3 - "$1" <<'PY'
import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    rows = list(csv.reader(f))[1:]
span = float(rows[-1][1]) - float(rows[0][1]) if rows else 0.0
print("%d rows over %.1f s" % (len(rows), span))
PY
}

echo "# $(basename "$PROGRAM") beside an idle Win32 window under $(/usr/lib/wine/wine64 --version 2>/dev/null)"
echo "# ${SECONDS_MEASURED} s measured after ${WARMUP} s warm-up, ${RUNS} run(s); profile: ${PROFILE:-none}${ARGS:+; arguments: $ARGS}"
cases="program"
for run in $(seq 1 "$RUNS"); do
    measure baseline "$BASELINE" ""
    measure program "$PROGRAM" "$ARGS"
    if [ "$WITH_LOG" = 1 ]; then
        rm -f "$scratch/log.csv"
        measure with-log "$PROGRAM" "$ARGS /log=Z:$(echo "$scratch" | tr / '\\')\\log.csv"
        [ -f "$scratch/log.csv" ] || { log "the program wrote no log"; exit 1; }
        echo "# run $run: the log holds $(log_rows "$scratch/log.csv")"
    fi
    [ -n "$BEFORE" ] && measure before "$BEFORE" "$ARGS"
    [ "$WITH_FLOOR" = 1 ] && measure tick-floor "$BASELINE" "/tick"
done
[ "$WITH_LOG" = 1 ] && cases="$cases with-log"
[ -n "$BEFORE" ] && cases="$cases before"
[ "$WITH_FLOOR" = 1 ] && cases="$cases tick-floor"

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) exit 1; print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
col() { awk -v l="$1" -v c="$2" '$1 == l { print $c }' "$samples" | median; }

b_exe=$(col baseline 3); b_srv=$(col baseline 4); b_tot=$(col baseline 5); b_x=$(col baseline 6)
echo
printf '%-18s %12s %18s %13s %15s %14s\n' case "exe s/min" "wineserver s/min" "total s/min" "% of one core" "vs baseline"
awk -v n="idle window" -v e="$b_exe" -v s="$b_srv" -v t="$b_tot" \
    'BEGIN { printf "%-18s %12.3f %18.3f %13.3f %14.3f%% %14s\n", n, e, s, t, t / 60 * 100, "-" }'
for c in $cases; do
    awk -v n="$c" -v e="$(col "$c" 3)" -v s="$(col "$c" 4)" -v t="$(col "$c" 5)" -v b="$b_tot" \
        'BEGIN { printf "%-18s %12.3f %18.3f %13.3f %14.3f%% %+13.3f%%\n", n, e, s, t, t / 60 * 100, (t - b) / 60 * 100 }'
done
for c in $cases; do
    awk -v c="$c" -v t="$(col "$c" 5)" -v b="$b_tot" -v e="$(col "$c" 3)" -v be="$b_exe" \
        -v x="$(col "$c" 6)" -v bx="$b_x" 'BEGIN {
        printf "\n%s: overhead above the baseline %+.3f%% of one core (exe alone %+.3f%%); X server %+.3f%% not counted\n",
            c, (t - b) / 60 * 100, (e - be) / 60 * 100, (x - bx) / 60 * 100 }'
done
