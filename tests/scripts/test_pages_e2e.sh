#!/usr/bin/env bash
# The adapter, Tools and About pages of quarvel.exe end to end under Wine,
# driven by uidriver.exe, on a simulated NVIDIA machine (with the CUDA and
# PhysX runtimes), an AMD machine, the mixed machine and this machine's own
# Wine adapter: every adapter field against the machine's facts, the live
# fields moving over a few seconds, the compute boxes (clicks leave them as
# the facts say), the Tools summary against the engine's report (pelicor.exe),
# the web-link combo, "Active 3D Apps", "Advanced GPU monitoring" starting the
# monitor in detailed mode, and the error box from a viewer whose own folder
# has no gpu.exe (while its working folder has one). Screenshots of each page
# stay in <build>/screenshots/pages-*.png.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
need_files "$BIN/quarvel.exe" "$BIN/gpu.exe" "$BIN/pelicor.exe" "$DRIVER" "$BUILD/standins/PhysXLoader.dll" \
    "$PROFILES/nv-gtx480.ini" "$PROFILES/cuda-gtx480.ini" "$PROFILES/amd-hd5870-two-outputs.ini" \
    "$PROFILES/mixed.ini"
SHOT_PREFIX=pages
command -v clinfo > /dev/null || fail "clinfo is needed to check the OpenCL summary"

# The NVIDIA machine with the CUDA runtime of a GTX 480 beside its driver.
cat "$PROFILES/nv-gtx480.ini" "$PROFILES/cuda-gtx480.ini" > "$work/nvidia.ini"
cp "$PROFILES/amd-hd5870-two-outputs.ini" "$work/amd.ini"
# The mixed machine runs 60 3D applications with long names: more than the
# "Active 3D Apps" text holds (names as pages_e2e_check.py expects them).
apps=$(python3 -c 'print(", ".join("%d:app%02d_%s.exe" % (9000 + i, i, "x" * 90) for i in range(60)))')
sed -e "s/^apps *=.*/apps = $apps/" "$PROFILES/mixed.ini" > "$work/mixed.ini"
grep -q "^apps = 9000:app00_" "$work/mixed.ini" || fail "the mixed profile has no apps line"
clinfo > "$work/clinfo.txt" 2>&1 || true

# Tab headers in the main window's client area.
tab() { tab_click "$1"; echo "sleep ms=400"; }

# run_pages MACHINE: one viewer run with the driver; the output in
# $work/MACHINE.txt, the engine's report in $work/MACHINE.report.
run_pages() {
    local machine=$1 env_step="" apps_steps="" monitor_steps=""
    if [ "$machine" != wine ]; then
        env_step="env=QUARVEL_SIM_PROFILE=$(winepath_of "$work/$machine.ini")"
        QUARVEL_SIM_PROFILE=$(winepath_of "$work/$machine.ini") \
            bash -c "cd '$BIN' && $RUN '$BIN/pelicor.exe'" > "$work/$machine.report" 2> /dev/null ||
            fail "$machine: pelicor.exe failed"
    else
        (cd "$BIN" && $RUN "$BIN/pelicor.exe") > "$work/$machine.report" 2> /dev/null || fail "wine: pelicor.exe failed"
    fi
    # The simulated machines must be what their profiles say for the engine.
    local kind
    kind=$(sed -n 's/^primary_adapter.vendor_kind: *//p' "$work/$machine.report" | tr -d '\r')
    case $machine in
    nvidia | mixed) [ "$kind" = 1 ] || fail "$machine: the engine's primary adapter is of vendor kind '$kind' (sim_registry fixture?)" ;;
    amd) [ "$kind" = 2 ] || fail "amd: the engine's primary adapter is of vendor kind '$kind'" ;;
    esac
    if [ "$machine" != amd ]; then
        apps_steps="click id=1104
wait-dialog as=apps_box title=\"Quarvel Info\" timeout=20000
statics key=apps
click id=1
wait-gone
use win=main"
    fi
    if [ "$machine" = nvidia ]; then
        monitor_steps="$(tab GPU)
click id=1236
wait-window any-process=1 title-contains=Orvane as=monitor timeout=30000
attach title-contains=Orvane
menu-text id=32771 key=monitor_mode
window-size key=monitor_size
sleep ms=2500
screenshot file=$work/$machine-monitor.bmp
close
wait-exit key=monitor_exit
attach title-contains=Brindlo"
    fi
    cat > "$work/$machine.script" <<SCRIPT
start exe=$BIN/quarvel.exe cwd=$BIN $env_step
wait-window as=main title-contains=Brindlo timeout=60000
$FACTS_FINAL
sleep ms=1200
controls visible=1 key=gpu_first
checked id=1151
checked id=1152
checked id=1153
screenshot file=$work/$machine-gpu.bmp
sleep ms=4000
controls visible=1 key=gpu_later
click id=1152
sleep ms=200
checked id=1152 key=clicked.1152
click id=1153
sleep ms=200
checked id=1153 key=clicked.1153
$(tab Tools)
controls visible=1 key=tools
items id=1068 key=links
screenshot file=$work/$machine-tools.bmp
$apps_steps
$(tab About)
controls visible=1 key=about
screenshot file=$work/$machine-about.bmp
$monitor_steps
use win=main
click id=1
wait-exit expect=0
SCRIPT
    drive "$machine" "$(cat "$work/$machine.script")"
    python3 "$ROOT/tests/scripts/pages_e2e_check.py" "$machine" "$work/$machine.txt" "$work/$machine.report" \
        "$work/clinfo.txt" || { sed -n '1,400p' "$work/$machine.txt" | cut -c1-600; fail "$machine: checks failed"; }
    return 0
}

for machine in nvidia amd mixed wine; do
    run_pages "$machine"
    echo "$machine: pages ok"
done

# The monitor started by the button: its detailed view (the menu offers the
# simplified one; 350 x 700 window).
[ "$(value nvidia monitor_mode)" = "Simplified mode" ] || fail "monitor not in detailed mode: $(value nvidia monitor_mode)"
[ "$(value nvidia monitor_size)" = "350x700" ] || fail "monitor window size $(value nvidia monitor_size)"

# A viewer in a folder without gpu.exe, started from the folder that has one:
# the error box, and no monitor runs.
mkdir -p "$work/app"
cp "$BIN/quarvel.exe" "$work/app/"
cat > "$work/nomonitor.script" <<SCRIPT
start exe=$work/app/quarvel.exe cwd=$BIN
wait-window as=main title-contains=Brindlo timeout=60000
click id=1236
wait-dialog as=box title="Quarvel Error" timeout=20000
statics key=box_text
click id=1
wait-gone
sleep ms=2000
list-windows any-process=1 key=windows
use win=main
click id=1
wait-exit expect=0
SCRIPT
drive nomonitor "$(cat "$work/nomonitor.script")"
[ "$(value nomonitor box_text)" = "GPU monitoring tool not found (gpu.exe)." ] || fail "error box: $(value nomonitor box_text)"
! grep -q "Orvane" <<< "$(value nomonitor windows)" || fail "a monitor was started from the working folder: $(value nomonitor windows)"

ls "$SHOTS"/pages-nvidia-gpu.png "$SHOTS"/pages-wine-tools.png "$SHOTS"/pages-amd-about.png > /dev/null
echo "pages end-to-end ok"
