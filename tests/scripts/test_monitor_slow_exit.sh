#!/usr/bin/env bash
# gpu.exe on a driver that hangs for 20 s in a call the collector makes: closed
# while the collector is stuck there, the monitor waits at most 2000 ms for it
# and exits promptly with its exit code (0), instead of waiting for the driver.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
need_files "$BIN/gpu.exe" "$DRIVER" "$PROFILES/nv-slow-runtime.ini"

# The collector's first pass reaches the 20-second call at once; the window is
# closed 1.5 s later. The limit: the 2000 ms wait plus the program's ordinary
# exit (engine and OpenGL teardown, about 2 s under Wine) with room to spare;
# a monitor that waited for the collector would need more than 18 s.
cat > "$work/slow.script" <<STEPS
start exe=$BIN/gpu.exe cwd=$BIN args="" env=QUARVEL_SIM_PROFILE=$PROFILES/nv-slow-runtime.ini
wait-window as=main title-contains=Orvane timeout=30000
sleep ms=1500
close
wait-exit timeout=8000 expect=0
STEPS
start=$(date +%s%N)
if ! $RUN "$DRIVER" --timeout 15000 --script "$work/slow.script" > "$work/out.txt" 2> "$work/err.txt"; then
    cat "$work/out.txt" "$work/err.txt"
    echo "FAIL: the monitor did not exit within 8 s of closing"
    exit 1
fi
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
grep -q '^exit_code=0' "$work/out.txt" || { cat "$work/out.txt"; echo "FAIL: exit code"; exit 1; }
echo "slow driver: closed and exited with code 0 (whole run ${elapsed} ms)"
