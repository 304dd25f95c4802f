#!/usr/bin/env bash
# tools/soak.sh tells how the program ended: a short demos run names the
# window its last key went to (the demo's) and a program that outlived it;
# a viewer ended from outside with exit code 7 (as a crash or an unexplained
# exit would end it) mid-run gives that code. Each soak run has its own
# display and wineserver (one prefix for both, kept in the build folder).
#   test_soak_records_exit.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
need_files "$BIN/quarvel.exe" "$DRIVER" "$BIN/procstat.exe"
prefix=$BUILD/wineprefix-soak-test

# ---- a demos run: the last key went to the torus's window
rc=0
timeout 400 "$ROOT/tools/soak.sh" --build "$BUILD" --prefix "$prefix" --demos gl:1 --rounds 1 --seconds 200 \
    --warmup 0 --interval 2 --out "$work/demos.tsv" demos > "$work/demos.txt" 2>&1 || rc=$?
[ $rc -eq 0 ] || { tail -n 20 "$work/demos.txt"; fail "the demos run ended with $rc"; }
grep -q -x 'exit code: none (the program still ran at the end)' "$work/demos.txt" ||
    { cat "$work/demos.txt"; fail "the demos run: the program's end"; }
grep -q -E '^last key: esc to "Quarvel - GL 3.x - Illuminated Torus - \[ThreadID=[0-9]+\]" \(driver run demo-gl-1-1\)$' \
    "$work/demos.txt" || { cat "$work/demos.txt"; fail "the demos run: the last key's window"; }

# ---- the viewer ended from outside with 7 during a live run
timeout 300 "$ROOT/tools/soak.sh" --build "$BUILD" --prefix "$prefix" --seconds 120 --warmup 0 --interval 2 \
    --out "$work/live.tsv" viewer-live > "$work/live.txt" 2>&1 &
soak=$!
on_exit "kill $soak 2>/dev/null"
# Once the soak samples (its watcher is up by then), a driver of the soak's
# own session ends the viewer.
for _ in $(seq 1 600); do
    [ "$(wc -l < "$work/live.tsv" 2>/dev/null || echo 0)" -ge 3 ] && break
    kill -0 $soak 2>/dev/null || break
    sleep 0.2
done
[ "$(wc -l < "$work/live.tsv" 2>/dev/null || echo 0)" -ge 3 ] || { cat "$work/live.txt"; fail "the live run never sampled"; }
(unset DISPLAY; QUARVEL_OWN_XVFB=1 "$ROOT/tools/wine-run" --prefix "$prefix" "$DRIVER" --timeout 30000 \
    attach title-contains=Brindlo kill code=7) > "$work/kill.txt" 2>&1 || { cat "$work/kill.txt"; fail "could not end the viewer"; }
rc=0
wait $soak || rc=$?
[ $rc -eq 1 ] || { cat "$work/live.txt"; fail "the live run ended with $rc, not 1"; }
grep -q -x 'exit code: 7 (0x00000007)' "$work/live.txt" || { cat "$work/live.txt"; fail "the live run: no exit code 7"; }
grep -q -x 'last key: none' "$work/live.txt" || { cat "$work/live.txt"; fail "the live run: a last key"; }
echo "soak records the exit ok"
