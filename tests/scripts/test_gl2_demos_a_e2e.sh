#!/usr/bin/env bash
# The geometry instancing and HDR depth-of-field demos end to end under Wine
# on llvmpipe:
#  1. each from its start option with a benchmark duration, logging and the
#     application close: one CSV row each (read with Python's csv module),
#     and the viewer quits;
#  2. each from the main window's combo box, Start and the options dialog's
#     "Go!": screenshots <build>/screenshots/gl2-instancing.png (asteroids
#     around the planet in the space skybox) and gl2-hdr-dof.png (the
#     knot), checked for what a person sees, then closed on request;
#  3. a copy of the viewer whose media lack models/knot.3DS shows the torus
#     in its place (gl2-hdr-dof-torus.png), and one whose media lack the
#     RGBE cross refuses with "Could not load HRD cubemap.".
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
need_files "$BIN/quarvel.exe" "$DRIVER"
for m in models/knot.3DS textures/galileo_cross.hdr textures/rock019.jpg textures/space_skybox/top.jpg; do
    [ -f "$BIN/media/$m" ] || fail "no generated media/$m beside the program"
done
DRIVE_TIMEOUT=60000

# 1. From the start options, benchmark rows logged in the working directory.
mkdir -p "$work/cwd"
for option in gi hdr_dof; do
    drive "cmdline-$option" "start exe=$BIN/quarvel.exe cwd=$work/cwd args=\"/start_demo_gl2_$option /bench_duration=4000 /bench_log_results /close_app_end_of_demo\"
wait-window title-contains=ThreadID timeout=60000 as=demo
wait-exit timeout=90000 expect=0"
done
[ -f "$work/cwd/bench_result.csv" ] || fail "no bench_result.csv in the working directory"
python3 - "$work/cwd/bench_result.csv" <<'PY' || fail "benchmark rows"
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="")))
assert rows[0][7:9] == ["Test name", "MSAA"], rows[0]
assert len(rows) == 3, rows
for got, want in zip(rows[1:], ["GL_GeometryInstancing", "GL_HDR_DoF"]):
    row = dict(zip(rows[0], got))
    assert row["Test name"] == want, row
    assert int(row["width"]) > 0 and int(row["height"]) > 0, row
    # llvmpipe draws these scenes at a frame or two per second on a busy
    # machine: a four-second run may close no one-second interval, which the
    # row gives as 0 / 10000 / 0.
    avg, lo, hi = int(row["AVG FPS"]), int(row["MIN FPS"]), int(row["MAX FPS"])
    assert avg >= 0 and hi >= 0 and (lo <= hi or (lo, hi) == (10000, 0)), row
    print("row:", got)
PY

# 2. From the main window's combo box, in a copy of the viewer with its media
# (the engine's trace then lands beside that copy alone).
mkdir -p "$work/app"
cp "$BIN/quarvel.exe" "$work/app/"
cp -r "$BIN/media" "$work/app/"
start_from_combo() {  # start_from_combo DOWNS SHOT
    printf '%s\n' "use win=main
click-at x=40 y=448
keys seq=\"$1 tab\"
sleep ms=300
click id=1111
wait-dialog timeout=20000 as=options
click id=1
wait-window title-contains=ThreadID any-process=1 new=1 timeout=60000 as=demo
sleep ms=9000
screenshot file=$work/$2.bmp
close win=demo
wait-gone win=demo timeout=60000"
}
drive window "start exe=$work/app/quarvel.exe cwd=$work/cwd
wait-window title-contains=Brindlo timeout=60000 as=main
wait-idle
# real clicks and keys wait until the start-up facts have filled the pages
$FACTS_FINAL
$(start_from_combo "home down down down down down" gi)
$(start_from_combo "home down down down down" hdr)
use win=main
close
wait-exit timeout=30000 expect=0"
[ "$(wc -l < "$work/cwd/bench_result.csv")" -eq 3 ] || fail "a row written without logging"

# 3. A copy of the viewer with some media missing.
mkdir -p "$work/noknot" "$work/nocross"
for d in noknot nocross; do
    cp "$BIN/quarvel.exe" "$work/$d/"
    cp -r "$BIN/media" "$work/$d/"
done
rm "$work/noknot/media/models/knot.3DS"
rm "$work/nocross/media/textures/galileo_cross.hdr"
drive noknot "start exe=$work/noknot/quarvel.exe cwd=$work/cwd args=\"/start_demo_gl2_hdr_dof /bench_duration=12000 /close_app_end_of_demo\"
wait-window title-contains=ThreadID timeout=60000 as=demo
sleep ms=9000
screenshot file=$work/torus.bmp
wait-exit timeout=90000 expect=0"
drive nocross "start exe=$work/nocross/quarvel.exe cwd=$work/cwd args=\"/start_demo_gl2_hdr_dof\"
wait-dialog title=\"Quarvel Error\" timeout=60000 as=box
statics contains=\"Could not load HRD cubemap.\"
click id=1
wait-gone win=box timeout=20000
wait-window title-contains=Brindlo timeout=20000 as=main
close
wait-exit timeout=30000 expect=0"

for s in gi hdr torus; do
    [ -f "$work/$s.bmp" ] || fail "no screenshot $s"
done
convert "$work/gi.bmp" "$SHOTS/gl2-instancing.png"
convert "$work/hdr.bmp" "$SHOTS/gl2-hdr-dof.png"
convert "$work/torus.bmp" "$SHOTS/gl2-hdr-dof-torus.png"

# What a person sees: share of pixels matching an expression in a region
# given as ImageMagick gravity+geometry.
share() {  # share FILE GRAVITY GEOMETRY EXPR
    convert "$work/$1.bmp" -gravity "$2" -crop "$3" +repage -fx "$4" -format "%[fx:mean]" info:
}
between() {  # between WHAT VALUE MIN MAX
    python3 -c "import sys; sys.exit(0 if float('$3') <= float('$2') <= float('$4') else 1)" || fail "$1: $2 not in [$3, $4]"
    echo "$1: $2"
}
grey='(max(r,max(g,b))>0.15 && max(r,max(g,b))-min(r,min(g,b))<0.2) ? 1 : 0'
dark='(max(r,max(g,b))<0.15) ? 1 : 0'
white='(r>0.85 && g>0.85 && b>0.85) ? 1 : 0'
glass='(min(r,min(g,b))>0.55) ? 1 : 0'
sky='(b>r+0.1 && b>0.5) ? 1 : 0'
# Asteroids around a planet: the opaque grey planet in the middle, the belt
# of grey rocks across the lower part, dark space with stars above, the
# statistics and asteroid lines.
between "planet in the middle" "$(share gi Center 100x100+0+0 "$grey")" 0.6 1
between "asteroid belt below" "$(share gi South 580x150+0+40 "$grey")" 0.35 1
between "space above" "$(share gi North 580x60+0+120 "$dark")" 0.7 1
between "statistics and asteroid lines" "$(share gi NorthWest 520x80+6+26 "$white")" 0.01 0.5
# The knot and the torus: a bright glassy object over the sky-blue and brown
# environment, a picture of many colours (not a blank or flat window).
for s in hdr torus; do
    between "$s: glass object" "$(share $s Center 300x300+0+0 "$glass")" 0.2 0.95
    between "$s: environment sky" "$(share $s Center 0x0+0+0 "$sky")" 0.05 0.9
    between "$s: colours" "$(convert "$work/$s.bmp" -format %k info:)" 5000 1000000
    between "$s: statistics lines" "$(share $s NorthWest 220x70+6+26 "$white")" 0.01 0.6
done
# The engine's trace beside each copy: the torus run missed the model, the
# window run (whole media) drew the knot and met no warning or error.
grep -q "knot.3DS not loaded" "$work/noknot/nuvra_log.txt" || fail "the torus run did not miss the knot model"
[ -f "$work/app/nuvra_log.txt" ] || fail "no trace beside the viewer"
if grep -E "WARNING|ERROR" "$work/app/nuvra_log.txt"; then fail "warnings or errors in the window run's trace"; fi
echo PASS
