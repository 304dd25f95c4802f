#!/usr/bin/env bash
# The start-up probes end to end under Wine: the viewer that shows its main
# window first and fills its pages as the probes end shows, once final, the
# same texts as a start whose probes all end before the window is made
# (QUARVEL_TEST_SYNC_PROBES, the engine started all at once), on a simulated
# NVIDIA machine with CUDA, an AMD machine, the mixed machine and this
# machine's own adapter; the headless XML export is the same both ways; and a
# CUDA driver that hangs in its first call neither keeps the main window from
# appearing (its fields read "...") nor the viewer from quitting with 0.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
need_files "$BIN/quarvel.exe" "$DRIVER" "$PROFILES/nv-gtx480.ini" "$PROFILES/cuda-gtx480.ini" \
    "$PROFILES/cuda-hangs.ini" "$PROFILES/amd-hd5870-two-outputs.ini" "$PROFILES/mixed.ini"

cat "$PROFILES/nv-gtx480.ini" "$PROFILES/cuda-gtx480.ini" > "$work/nvidia.ini"
cat "$PROFILES/nv-gtx480.ini" "$PROFILES/cuda-hangs.ini" > "$work/cuda-hangs.ini"
cp "$PROFILES/amd-hd5870-two-outputs.ini" "$work/amd.ini"
cp "$PROFILES/mixed.ini" "$work/mixed.ini"

# The fields whose values move from second to second (temperature, fan,
# loads, clocks, voltage) and the attributes of the export that do (the
# CPU speed is measured anew, the clocks are live).
LIVE_FIELDS='^page 130 (1012|1013|1014|1015|1016|1129|1137|1138|1139) '
LIVE_ATTRIBUTES='core_speed_mhz|clock_[a-z]+_level[0-9]+|.*temperature.*|fan.*|.*load.*'

# viewer MACHINE MODE DUMP ARGS...: quarvel.exe on MACHINE ("wine": this
# machine's own adapter); MODE "sync" ends every probe before the window;
# DUMP (unless "-") receives the pages once final, and the viewer then ends.
viewer() {
    local machine=$1 mode=$2 dump=$3
    shift 3
    local env=(QUARVEL_TEST_SYNC_PROBES=$([ "$mode" = sync ] && echo 1 || echo 0))
    [ "$machine" = wine ] || env+=(QUARVEL_SIM_PROFILE="$(winepath_of "$work/$machine.ini")")
    [ "$dump" = - ] || env+=(QUARVEL_TEST_PAGES_DUMP="$(winepath_of "$dump")")
    (cd "$BIN" && env "${env[@]}" timeout 120 $RUN "$BIN/quarvel.exe" "$@") > /dev/null 2>&1
}

for machine in nvidia amd mixed wine; do
    echo "$(date +%T) $machine"
    for mode in lazy sync; do
        dump=$work/$machine-$mode.txt
        viewer "$machine" "$mode" "$dump" ||
            fail "$machine ($mode): the viewer did not end by itself with 0 once its pages were final"
        [ -s "$dump" ] || fail "$machine ($mode): no page dump"
        grep -aEv "$LIVE_FIELDS" "$dump" > "$dump.fixed"
    done
    grep -aq '^page 130 1001 Edit: .' "$work/$machine-lazy.txt" || fail "$machine: no renderer on the GPU page"
    ! grep -aq ': \.\.\.$' "$work/$machine-lazy.txt" || fail "$machine: a field still reads ... once final"
    diff "$work/$machine-sync.txt.fixed" "$work/$machine-lazy.txt.fixed" ||
        fail "$machine: the pages filled as the probes end differ from the pages of a start that waited"
done

for machine in nvidia mixed; do
    for mode in lazy sync; do
        viewer "$machine" "$mode" - "/export_xml=$(winepath_of "$work/$machine-$mode.xml")" ||
            fail "$machine ($mode): the headless export failed"
    done
    python3 - "$work/$machine-sync.xml" "$work/$machine-lazy.xml" "$LIVE_ATTRIBUTES" <<'PY' ||
import re, sys
import xml.etree.ElementTree as ET
live = re.compile("^(%s)$" % sys.argv[3])
def facts(path):
    # a live sensor's reading changes between the runs; its name, unit and source stay
    reading = lambda e, k: e.tag == "sensor" and k == "value"
    return [(e.tag, sorted((k, v) for k, v in e.attrib.items() if not live.match(k) and not reading(e, k)),
             (e.text or "").strip())
            for e in ET.parse(path).iter()]
a, b = facts(sys.argv[1]), facts(sys.argv[2])
for x, y in zip(a, b):
    if x != y:
        sys.exit("first difference:\n  %s\n  %s" % (x, y))
if len(a) != len(b) or len(a) < 5:
    sys.exit("%d and %d elements" % (len(a), len(b)))
PY
        fail "$machine: the headless export differs from the one of a start that waited"
done

# A CUDA driver that does not answer: the window comes, its CUDA fields wait,
# Quit ends the viewer at once (the stuck probe is left to the process end).
drive hang "start exe=$BIN/quarvel.exe cwd=$BIN env=QUARVEL_SIM_PROFILE=$(winepath_of "$work/cuda-hangs.ini")
wait-window title-contains=Brindlo timeout=30000 as=main
sleep ms=1500
text id=1040 expect=...
text id=1001 contains=GTX
click id=1
wait-exit timeout=15000 expect=0"
