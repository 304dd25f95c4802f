#!/usr/bin/env bash
# Long runs: starts a program under Wine in a prefix and a display of its own,
# drives it through one scenario, samples its process every few seconds and
# prints the growth after the warm-up.
#
#   tools/soak.sh [--build DIR] [--prefix DIR] [--seconds N] [--interval N]
#                 [--warmup N] [--rounds N] [--demos LIST] [--out FILE] SCENARIO
#
# SCENARIOS
#   viewer-live   the viewer on the nv-gtx480 profile, left on the GPU page
#                 whose live fields refresh every second
#   viewer-tabs   the same viewer cycling through every tab, opening and
#                 closing the extension list, the OpenCL details and the full
#                 report window, over and over
#   monitor       the monitor on the mixed-3gpu profile in the detailed view
#   demos         every demo (or those of --demos, e.g. "gl:0,gl:3,cl:3")
#                 started from the main window and stopped with Escape,
#                 --rounds times in a row each (default 20), the OpenCL demos
#                 on the CPU device
#
# Each sample is the process's resident memory and thread count (from
# /proc) and, from procstat.exe, its handle count and GDI and USER object
# counts where Wine answers them (-1 where it does not). The samples go to
# --out (default BUILD/soak/SCENARIO.tsv); the summary compares the first
# sample after --warmup seconds (default 60) with the last one.
# --seconds (default 1800) bounds the run; the demos scenario ends when its
# rounds are done. The program, the wineserver and the display started here
# are stopped at the end, also when the script is interrupted.
# The end of the program is told apart from a crash: a watcher waits for its
# process and the summary gives its exit code ("exit code: N (0x...)", e.g. 0
# or 1 from the program itself, 0xC0000005 for an access violation, none
# when the program outlived the run), and the window the last key was sent to
# ("last key: SEQ to \"TITLE\" (driver run NAME)", or "last key: none").
# Exit code 0 when the run completed, 1 when the program died or a cycle
# failed (the summary is printed anyway).
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build/x86_64
PREFIX=""
SECONDS_TOTAL=1800
INTERVAL=5
WARMUP=60
ROUNDS=20
DEMOS=""
OUT=""
while [ $# -gt 1 ]; do
    case $1 in
    --build) BUILD=$2 ;;
    --prefix) PREFIX=$2 ;;
    --seconds) SECONDS_TOTAL=$2 ;;
    --interval) INTERVAL=$2 ;;
    --warmup) WARMUP=$2 ;;
    --rounds) ROUNDS=$2 ;;
    --demos) DEMOS=$2 ;;
    --out) OUT=$2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift 2
done
SCENARIO=${1:-}
BUILD=$(cd "$BUILD" && pwd)
BIN=$BUILD/bin
PREFIX=${PREFIX:-$BUILD/wineprefix-soak-$SCENARIO}
OUT=${OUT:-$BUILD/soak/$SCENARIO.tsv}
mkdir -p "$(dirname "$OUT")" "$PREFIX"
PREFIX=$(cd "$PREFIX" && pwd)
PROFILES=$ROOT/standins/profiles
winepath_of() { echo "Z:${1//\//\\}"; }

case $SCENARIO in
viewer-live | viewer-tabs | demos) exe=quarvel.exe; profile=nv-gtx480; args="" ;;
monitor) exe=gpu.exe; profile=mixed-3gpu; args="  /detailed_view" ;;
*) sed -n '2,/^set -uo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
esac
for f in "$BIN/$exe" "$BIN/uidriver.exe" "$BIN/procstat.exe" "$PROFILES/$profile.ini"; do
    [ -f "$f" ] || { echo "missing $f (build first: tools/build.sh x86_64)" >&2; exit 1; }
done

# A display and a wineserver of this run's own, so that real input and
# window searches do not meet another run's windows.
unset DISPLAY
export QUARVEL_OWN_XVFB=1
RUN="$ROOT/tools/wine-run --prefix $PREFIX"
cleanup() {
    [ -n "${sampler:-}" ] && kill "$sampler" 2>/dev/null
    [ -n "${driver_pid:-}" ] && kill "$driver_pid" 2>/dev/null
    [ -n "${watcher:-}" ] && kill "$watcher" 2>/dev/null
    "$ROOT/tools/wine-session" stop "$PREFIX" >/dev/null 2>&1
    # A failed run keeps the driver's transcripts (the program's own output
    # among them) beside the samples.
    if [ "${status:-0}" != 0 ] && [ -n "${work:-}" ]; then
        rm -rf "${OUT%.tsv}-logs"
        cp -r "$work" "${OUT%.tsv}-logs" && echo "transcripts kept in ${OUT%.tsv}-logs" >&2
    fi
    rm -rf "${work:-}"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
work=$(mktemp -d)
"$ROOT/tools/sim-registry.sh" "$PROFILES/$profile.ini" "$PREFIX" >/dev/null 2>&1 ||
    { echo "sim-registry.sh failed for $PREFIX" >&2; exit 1; }
"$ROOT/tools/wine-session" start "$PREFIX" || { echo "no Wine session" >&2; exit 1; }
export WINEPATH=$BUILD/standins
export QUARVEL_SIM_PROFILE=$PROFILES/$profile.ini

# driver NAME STEPS...: one uidriver run of the given script lines; the
# last key it sent and the window it went to (the current window: the last
# one waited for, used or read by "title") go to $work/last-key.
driver() {
    local name=$1 rc=0
    shift
    printf '%s\n' "$@" > "$work/$name.script"
    $RUN "$BIN/uidriver.exe" --keep --timeout 60000 --script "$work/$name.script" > "$work/$name.txt" 2>&1 || rc=$?
    awk -v run="$name" '{ sub(/\r$/, "") }
        /^(window|title)=/ { current = substr($0, index($0, "=") + 1) }
        /^keys=/ { last = substr($0, 6) " to \"" current "\" (driver run " run ")" }
        END { if (last != "") print last }' "$work/$name.txt" > "$work/last-key.new"
    [ -s "$work/last-key.new" ] && mv "$work/last-key.new" "$work/last-key"
    return $rc
}

# The program, started by the driver and left running (--keep).
title=Brindlo
[ "$exe" = gpu.exe ] && title=Orvane
driver start "start exe=$BIN/$exe cwd=$BIN args=\"$args\"" "wait-window as=main title-contains=$title timeout=120000" ||
    { cat "$work/start.txt"; echo "the program did not start" >&2; exit 1; }
linux_pid=""
for _ in $(seq 1 50); do
    for p in $(pgrep -x "$exe"); do
        grep -qzx "WINEPREFIX=$PREFIX" "/proc/$p/environ" 2>/dev/null && linux_pid=$p
    done
    [ -n "$linux_pid" ] && break
    sleep 0.2
done
[ -n "$linux_pid" ] || { echo "no process $exe in $PREFIX" >&2; exit 1; }

# The watcher: a driver of its own that waits for the program's end and
# prints its exit code.
printf '%s\n' "attach title-contains=$title" "wait-exit timeout=4000000000" > "$work/watch.script"
$RUN "$BIN/uidriver.exe" --keep --timeout 60000 --script "$work/watch.script" > "$work/watch.txt" 2>&1 &
watcher=$!

# The sampler: one line every INTERVAL seconds while the process lives.
start_s=$(date +%s)
sample() {
    local rss threads stat
    rss=$(sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\).*/\1/p' "/proc/$linux_pid/status" 2>/dev/null)
    threads=$(sed -n 's/^Threads:[[:space:]]*//p' "/proc/$linux_pid/status" 2>/dev/null)
    [ -n "$rss" ] || return 1
    stat=$($RUN "$BIN/procstat.exe" "$exe" 2>/dev/null | head -1 | tr -d '\r')
    local handles gdi user
    handles=$(sed -n 's/.*handles=\(-\{0,1\}[0-9]*\).*/\1/p' <<< "$stat")
    gdi=$(sed -n 's/.*gdi=\(-\{0,1\}[0-9]*\).*/\1/p' <<< "$stat")
    user=$(sed -n 's/.*user=\(-\{0,1\}[0-9]*\).*/\1/p' <<< "$stat")
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' $(( $(date +%s) - start_s )) "$rss" "$threads" "${handles:--1}" "${gdi:--1}" "${user:--1}"
}
printf 'seconds\trss_kb\tthreads\thandles\tgdi\tuser\n' > "$OUT"
(
    while sample >> "$OUT"; do sleep "$INTERVAL"; done
) &
sampler=$!

status=0
deadline=$(( start_s + SECONDS_TOTAL ))
alive() { kill -0 "$linux_pid" 2>/dev/null; }
tab() { echo "click-at x=$1 y=14 via=post"; echo "sleep ms=500"; }
case $SCENARIO in
viewer-live | monitor)
    while alive && [ "$(date +%s)" -lt "$deadline" ]; do sleep 5; done
    ;;
viewer-tabs)
    # GPU, OpenGL, CUDA, OpenCL, Vulkan, Tools, About; then the three windows
    # (the extension list only hides when closed).
    cycle=("attach title-contains=Brindlo" "wait-window as=main title-contains=Brindlo")
    for x in 30 90 140 195 250 305 355; do cycle+=("$(tab $x)"); done
    cycle+=("$(tab 90)" "click id=1041" "wait-dialog as=list title=\"Quarvel OpenGL Extensions List\""
        "click id=1045" "sleep ms=500" "close" "sleep ms=500" "use win=main"
        "$(tab 195)" "click id=1144" "wait-dialog as=details title=\"Quarvel - OpenCL Information\"" "click id=1" "wait-gone"
        "use win=main" "$(tab 305)" "click id=1070" "wait-dialog as=report title-contains=\"Quarvel Full Report - \""
        "sleep ms=500" "close" "wait-gone" "use win=main" "$(tab 30)")
    n=0
    while alive && [ "$(date +%s)" -lt "$deadline" ]; do
        driver cycle "${cycle[@]}" || { cat "$work/cycle.txt"; echo "cycle $n failed" >&2; status=1; break; }
        n=$((n + 1))
    done
    echo "cycles: $n"
    ;;
demos)
    # The combo boxes' entries: every GL demo; the CPU entries of the CL list.
    driver items "attach title-contains=Brindlo" "wait-window as=main title-contains=Brindlo" \
        "items id=1135 sep=|" "items id=1136 sep=|" || { cat "$work/items.txt"; exit 1; }
    IFS='|' read -ra gl <<< "$(sed -n 's/^items.1135=//p' "$work/items.txt" | tr -d '\r')"
    IFS='|' read -ra cl <<< "$(sed -n 's/^items.1136=//p' "$work/items.txt" | tr -d '\r')"
    if [ -z "$DEMOS" ]; then
        for i in "${!gl[@]}"; do [ -n "${gl[$i]// /}" ] && DEMOS+="gl:$i,"; done
        for i in "${!cl[@]}"; do [[ "${cl[$i]}" == *CPU* ]] && DEMOS+="cl:$i,"; done
    fi
    before=$(sed -n 's/^Threads:[[:space:]]*//p' "/proc/$linux_pid/status")
    IFS=',' read -ra list <<< "$DEMOS"
    for d in "${list[@]}"; do
        [ -n "$d" ] || continue
        kind=${d%%:*} index=${d#*:}
        # A GL demo's caption names its thread from the start; an OpenCL
        # demo's shows its frame rate. Its slot takes Start again only once
        # its thread has ended, a moment after the window went.
        combo=1135 start=1111 title=${gl[$index]:-} running=ThreadID
        [ "$kind" = cl ] && combo=1136 start=1112 title=${cl[$index]:-} running=FPS=
        # rounds FIRST LAST: the driver steps of those rounds.
        rounds() {
            steps=("attach title-contains=Brindlo" "wait-window as=main title-contains=Brindlo")
            for r in $(seq "$1" "$2"); do
                steps+=("use win=main" "select id=$combo index=$index" "click id=$start"
                    "wait-dialog as=opts$r title=\"$title\" timeout=30000" "click id=1"
                    "wait-window as=demo$r title-contains=\"$running\" new=1 timeout=60000" "sleep ms=1000"
                    "title" "keys seq=esc via=input" "wait-gone win=demo$r timeout=60000" "sleep ms=2500")
            done
        }
        threads_now() { sed -n 's/^Threads:[[:space:]]*//p' "/proc/$linux_pid/status"; }
        rss_now() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\).*/\1/p' "/proc/$linux_pid/status"; }
        # The first round apart: a demo's first start maps its code and
        # buffers; the growth that counts is the one after it.
        t0=$(date +%s) threads0=$(threads_now) rss1="" ok=1
        rounds 1 1
        driver "demo-$kind-$index-1" "${steps[@]}" ||
            { tail -3 "$work/demo-$kind-$index-1.txt"; echo "$d: the cycle failed" >&2; status=1; ok=0; }
        if [ $ok = 1 ] && [ "$ROUNDS" -gt 1 ]; then
            sleep 2
            rss1=$(rss_now)
            rounds 2 "$ROUNDS"
            driver "demo-$kind-$index" "${steps[@]}" ||
                { tail -3 "$work/demo-$kind-$index.txt"; echo "$d: the cycle failed" >&2; status=1; }
        fi
        sleep 2
        rss=$(rss_now)
        printf '%s\t%s rounds\t%ss\tthreads %s -> %s\trss_kb %s after round 1, %s after the last (%+d)\n' \
            "$d" "$ROUNDS" $(( $(date +%s) - t0 )) "$threads0" "$(threads_now)" "${rss1:--}" "$rss" \
            $(( ${rss:-0} - ${rss1:-${rss:-0}} ))
        alive || break
    done
    sleep "$INTERVAL"
    after=$(sed -n 's/^Threads:[[:space:]]*//p' "/proc/$linux_pid/status")
    echo "threads before the first demo: $before, after the last: $after"
    [ "${after:-0}" -le "${before:-0}" ] || status=1
    ;;
esac
sleep 1
alive || { echo "the program ended during the run" >&2; status=1; }
kill "$sampler" 2>/dev/null
wait "$sampler" 2>/dev/null
sampler=""

# How the program ended (its watcher reads the code a moment after the end).
code=""
for _ in $(seq 1 50); do
    code=$(sed -n 's/^exit_code=\([0-9]*\).*/\1/p' "$work/watch.txt" 2>/dev/null)
    [ -n "$code" ] || alive || ! kill -0 "$watcher" 2>/dev/null || { sleep 0.2; continue; }
    break
done
if [ -n "$code" ]; then
    printf 'exit code: %s (0x%08X)\n' "$code" "$code"
elif alive; then
    echo "exit code: none (the program still ran at the end)"
else
    echo "exit code: unknown (the watcher did not see the end: $(tail -n 1 "$work/watch.txt"))"
fi
echo "last key: $(cat "$work/last-key" 2>/dev/null || echo none)"

python3 - "$OUT" "$WARMUP" <<'PY'
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1]), delimiter="\t"))
warm = int(sys.argv[2])
if not rows:
    sys.exit("no samples")
after = [r for r in rows if int(r["seconds"]) >= warm] or rows[-1:]
first, last = after[0], after[-1]
print("samples: %d over %s s; warm-up %d s" % (len(rows), rows[-1]["seconds"], warm))
for key, unit in (("rss_kb", "kB"), ("threads", ""), ("handles", ""), ("gdi", ""), ("user", "")):
    vals = [int(r[key]) for r in after if r[key] not in ("", None)]
    if not vals or min(vals) < 0:
        print("%-8s not answered" % key)
        continue
    print("%-8s %d -> %d (growth %+d %s; range after warm-up %d..%d)" %
          (key, int(first[key]), int(last[key]), int(last[key]) - int(first[key]), unit, min(vals), max(vals)))
PY
exit $status
