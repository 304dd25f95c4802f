#!/usr/bin/env bash
# The raw-OpenGL demos through quarvel.exe under Wine (Mesa's llvmpipe),
# driven by uidriver.exe:
#  - timed benchmark runs from the command line (torus, triangle with 4x
#    multisampling): each runs for its duration, appends one row to
#    bench_result.csv (read with Python's csv module) and quits with 0;
#  - the main window's combo box and Start button: the options dialog's
#    fields and MSAA list, the torus and the triangle side by side with their
#    FPS captions, Start pressed twice starting one run, Escape stopping the
#    triangle while the torus keeps running;
#  - the tessellation demo (no start option) from the Start button as a
#    timed run that closes the application;
#  - screenshots of every demo window, checked for a drawn scene (not blank,
#    not the green of an uncleared surface) and kept in
#    <build>/screenshots/demo-*.png.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
cd "$work"
need_files "$BIN/quarvel.exe" "$DRIVER"
DRIVE_TIMEOUT=30000
SHOT_PREFIX=demo

# A drawn scene: many colours, the scene's background dominant, almost no
# pure green (the colour a surface shows before its first frame).
check_scene() {
    local run=$1 key=$2 background=$3
    local stats green
    stats=$(value "$run" "$key")
    green=$(value "$run" "${key}_green")
    python3 - "$stats" "$green" "$background" <<'PY' || fail "$run $key: not a drawn scene: $stats / $green"
import re, sys
stats, green, background = sys.argv[1:4]
distinct = int(re.search(r"distinct:(\d+)", stats).group(1))
dominant = tuple(int(v) for v in re.search(r"dominant:(\d+),(\d+),(\d+)", stats).groups())
want = tuple(int(v) for v in background.split(","))
green_share = float(re.search(r"match:([0-9.]+)", green).group(1))
ok = distinct >= 40 and all(abs(a - b) <= 8 for a, b in zip(dominant, want)) and green_share < 0.01
sys.exit(0 if ok else 1)
PY
}

# check_csv FILE ROWS TEST...: the header byte for byte, then one row per test
# name in order, each with 19 fields, a positive average between min and max.
check_csv() {
    python3 - "$@" <<'PY' || fail "bench_result.csv: $(cat "$1")"
import csv, sys
path, rows, names = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
header = ("Renderer,Driver,CL name,CL type,CL CU,CL CU Clock(MHz),CL Driver,Test name,MSAA,width,height,"
          "CL GL interop,CL native sin,CL explicit wkgrp size,CL local mem,AVG FPS,MIN FPS,MAX FPS,Misc\n")
data = open(path, "rb").read()
assert data.startswith(header.encode()), "header"
assert data.count(b"Renderer,Driver") == 1, "one header"
with open(path, newline="") as f:
    table = list(csv.reader(f))
assert len(table) == 1 + rows, table
for row, name in zip(table[1:], names):
    assert len(row) == 19, row
    assert row[7] == name, (row[7], name)
    assert row[11] == "NO" and row[18] == "NULL", row
    width, height = int(row[9]), int(row[10])
    assert 100 < width <= 600 and 100 < height <= 600, row
    avg, low, high = int(row[15]), int(row[16]), int(row[17])
    if name in sys.argv[2:] and avg == 0:
        raise AssertionError("no completed second: %s" % row)
    assert 0 < avg and low <= avg <= high, row
    print("row:", ",".join(row))
PY
}

no_process_left() {
    sleep 1
    if pgrep -af 'quarvel\.exe' | grep -F "$BIN" | grep -q .; then
        pgrep -af 'quarvel\.exe'
        fail "$1: quarvel.exe still runs"
    fi
}

scene_steps() {  # NAME BACKGROUND: screenshot and pixel statistics of the current demo window
    echo "screenshot file=$work/$1-scene.bmp client=1"
    echo "pixel-stats key=$1 client=1"
    echo "pixel-stats key=$1_green client=1 colour=0,255,0 tolerance=40"
}

# ---------------------------------------------------------------- timed runs from the command line
for demo in torus triangle; do
    case $demo in
    torus) caption="Illuminated Torus"; background=0,0,25; extra="" ;;
    triangle) caption="Triangle of Death"; background=0,0,0; extra=" /demo_msaa=4" ;;
    esac
    start=$(date +%s%N)
    drive "cli-$demo" "
start exe=$BIN/quarvel.exe cwd=$work args=\"/start_demo_gl3_$demo /bench_duration=5000 /bench_log_results /close_app_end_of_demo$extra\"
wait-window as=demo title-contains=\"$caption - ThreadID=\" timeout=60000
title key=init_title
wait-window as=demo title-contains=\"- FPS=\" timeout=30000
title key=fps_title
$(scene_steps "cli-$demo")
wait-exit expect=0 timeout=60000
"
    end=$(date +%s%N)
    [[ "$(value "cli-$demo" fps_title)" =~ ^Quarvel\ -\ OpenGL\ [0-9]\.[0-9]\ -\ $caption\ -\ ThreadID=[0-9]+\ -\ FPS=[0-9]+$ ]] ||
        fail "cli-$demo: caption $(value "cli-$demo" fps_title)"
    check_scene "cli-$demo" "cli-$demo" "$background"
    elapsed=$(( (end - start) / 1000000 ))
    [ "$elapsed" -ge 5000 ] || fail "cli-$demo: ended after $elapsed ms, before its 5000 ms"
    no_process_left "cli-$demo"
done
check_csv "$work/bench_result.csv" 2 GL3_IlluminatedTorus GL3_TriangleOfDeath
# The MSAA column: none for the torus, the 4-sample format llvmpipe offers for
# the triangle started with /demo_msaa=4.
python3 - "$work/bench_result.csv" <<'PY' || fail "MSAA column: $(cat "$work/bench_result.csv")"
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="")))[1:]
assert [r[8] for r in rows] == ["0", "4"], rows
PY
rm -f "$work/bench_result.csv"

# ---------------------------------------------------------------- the main window's Start button
# (demo windows of 320 x 320, centred on the screen, leave the main window's
# combo box uncovered for the second choice)
drive window "
start exe=$BIN/quarvel.exe cwd=$work args=\"/bench_log_results /demo_win_width=320 /demo_win_height=320\"
wait-window as=main title-contains=Brindlo timeout=60000
# real clicks and keys wait until the start-up facts have filled the pages
$FACTS_FINAL
focus
click-at x=60 y=448 via=input
sleep ms=400
keys seq=\"down tab\" via=input
sleep ms=300
text id=1135 key=gl_selected
click id=1111
wait-dialog as=opts title=\"GL 3.x - Illuminated Torus\" timeout=20000
text id=1128 key=description
text id=1125 key=link_label
text id=1124 key=link
text id=1108 key=width
text id=1109 key=height
items id=1134 key=msaa
text id=1134 key=msaa_selected
screenshot file=$work/window-options.bmp client=0
click id=1
wait-window as=torus title-contains=\"FPS=\" timeout=30000
title key=torus_title
$(scene_steps window-torus)
use win=main
focus
click-at x=60 y=448 via=input
sleep ms=400
keys seq=\"down tab\" via=input
sleep ms=300
text id=1135 key=gl_selected2
click id=1111
wait-dialog as=opts2 title=\"GL 3.x - Triangle of Death\" timeout=20000
click id=1
wait-window as=triangle title-contains=\"Triangle of Death - ThreadID=\" timeout=30000
sleep ms=2500
title key=triangle_title
$(scene_steps window-triangle)
use win=main
click id=1111
sleep ms=1500
list-windows key=windows_after_second_start
use win=triangle
keys seq=esc via=input
wait-gone win=triangle timeout=20000
use win=torus
sleep ms=2500
title key=torus_title_later
watch-changes key=torus_changes ms=3000 interval=500 min=1
use win=main
close
wait-exit expect=0 timeout=30000
"
check window gl_selected "GL 3.x - Illuminated Torus"
check window gl_selected2 "GL 3.x - Triangle of Death"
check window description 'This demo shows a torus lit by several dynamic lights\r\nrendered with an OpenGL 3.2 (core profile) \r\nor OpenGL 3.1. context.\r\nThis demo requires a NVIDIA Geforce 8+\r\nor an ATI Radeon HD 2000+.'
check window link_label "No benchmark is available for this demo."
check window link ""
check window width 320
check window height 320
check window msaa_selected NONE
msaa=$(value window msaa)
[[ "$msaa" == NONE* ]] || fail "MSAA list: $msaa"
[[ " | $msaa | " == *" | 4X | "* ]] || fail "MSAA list without 4X: $msaa"
[[ "$(value window torus_title)" == "Quarvel - OpenGL "*" - Illuminated Torus - ThreadID="*" - FPS="* ]] ||
    fail "torus caption: $(value window torus_title)"
[[ "$(value window triangle_title)" == "Quarvel - OpenGL "*" - Triangle of Death - ThreadID="*" - FPS="* ]] ||
    fail "triangle caption: $(value window triangle_title)"
check_scene window window-torus 0,0,25
check_scene window window-triangle 0,0,0
# the second Start press made no second triangle window and no options dialog
windows=$(value window windows_after_second_start)
[ "$(grep -o 'Triangle of Death' <<< "$windows" | wc -l)" = 1 ] || fail "second Start: $windows"
[[ "$windows" != *'"GL 3.x - Triangle of Death"'* ]] || fail "second Start opened the options dialog: $windows"
# Escape ended the triangle only
[[ "$(value window torus_title_later)" == *"Illuminated Torus - ThreadID="*"FPS="* ]] || fail "torus stopped too"
no_process_left window
# One row per run: the torus (stopped with the application) and the triangle
# (Escape); a second run of the triangle would have added a third.
check_csv "$work/bench_result.csv" 2 GL3_TriangleOfDeath GL3_IlluminatedTorus
rm -f "$work/bench_result.csv"

# ---------------------------------------------------------------- tessellation, timed from the Start button
start=$(date +%s%N)
drive tess "
start exe=$BIN/quarvel.exe cwd=$work args=\"/bench_duration=5000 /bench_log_results /close_app_end_of_demo /gl4_tess_level_outer=100\"
wait-window as=main title-contains=Brindlo timeout=60000
text id=1135 key=gl_selected
click id=1111
wait-dialog as=opts title=\"GL 4.x - Tessellation\" timeout=20000
text id=1125 key=link_label
text id=1124 key=link
click id=1
wait-window as=tess title-contains=\"Tessellation of Death - ThreadID=\" timeout=30000
title key=tess_title
$(scene_steps tess-window)
wait-exit expect=0 timeout=60000
"
check tess gl_selected "GL 4.x - Tessellation"
check tess link_label "A full-featured benchmark of this demo is available here:"
[[ "$(value tess link)" == http://www.halvern-works.example/* ]] || fail "tessellation link: $(value tess link)"
[[ "$(value tess tess_title)" =~ ^Quarvel\ -\ FPS=[0-9]+\ -\ OpenGL\ 4\.[0-9]\ -\ Tessellation\ of\ Death\ -\ ThreadID=[0-9]+$ ]] ||
    fail "tessellation caption: $(value tess tess_title)"
check_scene tess tess-window 0,0,0
no_process_left tess
check_csv "$work/bench_result.csv" 1 GL4_Tessellation

ls "$SHOTS"/demo-cli-torus-scene.png "$SHOTS"/demo-cli-triangle-scene.png "$SHOTS"/demo-window-triangle-scene.png "$SHOTS"/demo-tess-window-scene.png >/dev/null
echo "demos end-to-end ok"
