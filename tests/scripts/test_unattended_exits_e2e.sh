#!/usr/bin/env bash
# How the viewer ends when a driver does not answer, with nobody watching:
#  - a command-line benchmark whose CUDA driver hangs in its first call shows
#    no box: it writes the reason to its standard error and exits with 1
#    within a bound (the facts' 20 s wait, the probes' 3 s join, the start);
#  - such a benchmark whose demo fails (QUARVEL_TEST_FAIL_ONCE: its OpenGL
#    context, its set-up out of memory) shows no box either: the demo's error
#    on the standard error, exit code 1, nothing in bench_result.csv;
#  - a demo that does not stop (QUARVEL_TEST_FAIL_ONCE=demo_stop_hang: it stays
#    in its frame under the demo lock, as in a hung driver) lets the viewer
#    end after its 5 s stop wait, at once and the same way as a stuck probe:
#    the reason in the standard error and the start-up trace written.
#   test_unattended_exits_e2e.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
need_files "$BIN/quarvel.exe" "$DRIVER" "$PROFILES/nv-gtx480.ini" "$PROFILES/cuda-hangs.ini"
cat "$PROFILES/nv-gtx480.ini" "$PROFILES/cuda-hangs.ini" > "$work/cuda-hangs.ini"
unset QUARVEL_TEST_FAIL_ONCE QUARVEL_STARTUP_TRACE
mkdir -p "$work/run"

# ---- a hung CUDA probe under a timed command-line benchmark
begin=$(date +%s)
rc=0
(cd "$work/run" && QUARVEL_SIM_PROFILE="$(winepath_of "$work/cuda-hangs.ini")" timeout 120 $RUN "$BIN/quarvel.exe" \
    /start_demo_gl3_triangle /demo_win_width=160 /demo_win_height=120 /bench_duration=1000 /bench_log_results \
    /close_app_end_of_demo) > "$work/hang.out" 2> "$work/hang.err" || rc=$?
spent=$(( $(date +%s) - begin ))
echo "hung probe: exit code $rc after $spent s"
[ $rc -ne 124 ] || fail "a hung probe: the viewer did not end in 120 s (a box waits for a person?)"
[ $rc -eq 1 ] || { tail -n 5 "$work/hang.err"; fail "a hung probe: exit code $rc, not 1"; }
[ "$spent" -le 60 ] || fail "a hung probe: the viewer took $spent s to end"
grep -q -F "Quarvel Error: The command-line demo was not started: no answer within 20 s from: cuda." "$work/hang.err" ||
    { tail -n 5 "$work/hang.err"; fail "a hung probe: no reason on the standard error"; }
[ ! -e "$work/run/bench_result.csv" ] || fail "a hung probe: a benchmark row was written"

# ---- timed command-line benchmarks whose demo fails: FAULT|the error line
while IFS='|' read -r fault error; do
    rc=0
    (cd "$work/run" && QUARVEL_TEST_FAIL_ONCE=$fault timeout 120 $RUN "$BIN/quarvel.exe" /start_demo_gl3_torus \
        /demo_win_width=160 /demo_win_height=120 /bench_duration=1000 /bench_log_results /close_app_end_of_demo) \
        > "$work/$fault.out" 2> "$work/$fault.err" || rc=$?
    echo "$fault: exit code $rc"
    [ $rc -ne 124 ] || fail "$fault: the viewer did not end in 120 s (a box waits for a person?)"
    [ $rc -eq 1 ] || { tail -n 5 "$work/$fault.err"; fail "$fault: exit code $rc, not 1"; }
    grep -q -x -F "$error" <(tr -d '\r' < "$work/$fault.err") ||
        { tail -n 5 "$work/$fault.err"; fail "$fault: no line \"$error\" on the standard error"; }
    [ ! -e "$work/run/bench_result.csv" ] || fail "$fault: a benchmark row was written"
done <<'TABLE'
gl_context|Quarvel Error: OpenGL 3.2 window creation failed!
demo_setup_alloc|Quarvel Error: GL 3.x - Illuminated Torus: not enough memory to go on; the demo was stopped.
TABLE

# ---- a demo that does not stop when the viewer closes
trace=$work/stuck-trace.txt
drive stuck "start exe=$BIN/quarvel.exe cwd=$work/run args=\"/start_demo_gl3_triangle /demo_win_width=160 /demo_win_height=120\"
wait-window as=demo title-contains=\"FPS=\" timeout=60000
wait-window as=main title-contains=Brindlo timeout=30000
use win=main
close
wait-exit expect=0 timeout=20000" QUARVEL_TEST_FAIL_ONCE=demo_stop_hang QUARVEL_STARTUP_TRACE="$(winepath_of "$trace")"
[ -f "$trace" ] || fail "a demo that does not stop: the viewer ended without its start-up trace"
grep -q '^step demos-stuck ' "$trace" || fail "a demo that does not stop: no demos-stuck moment: $(cat "$trace")"
echo "unattended exits ok"
