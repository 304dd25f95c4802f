#!/usr/bin/env bash
# The particle, soft shadow, toon, simple torus and displacement demos end to
# end under Wine on llvmpipe:
#  1. each from its start option with a 4 s benchmark, logging and the
#     application close, from a working directory other than the viewer's
#     folder: a screenshot while it runs shows its scene, it writes its row
#     (read with Python's csv module) under its test name, and the viewer
#     quits with code 0;
#  2. the toon and simple torus demos from the main window's combo box and
#     Start button (options dialog "Go!"), each shown, then closed on request.
# Screenshots go to <build>/screenshots/gl2-*.png.
set -euo pipefail
BUILD=$(cd "$1" && pwd)
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BIN=${QUARVEL_BIN:-$BUILD/bin}
RUN="$ROOT/tools/wine-run --prefix $BUILD/wineprefix"
DRIVER="$BIN/uidriver.exe"
SHOTS=$BUILD/screenshots
mkdir -p "$SHOTS"
export WINEPATH=${WINEPATH:-$BUILD/standins}
unset QUARVEL_SIM_PROFILE
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
[ -f "$BIN/quarvel.exe" ] || fail "no $BIN/quarvel.exe"
[ -f "$DRIVER" ] || fail "no $DRIVER"
for f in ps_color1.jpg ps_color2.jpg ss_color1.jpg ss_color2.jpg ss_color3.jpg; do
    [ -f "$BIN/media/textures/$f" ] || fail "no generated media/textures/$f beside the program"
done

drive() {  # drive NAME SCRIPT
    printf '%s\n' "$2" > "$work/$1.script"
    if ! $RUN "$DRIVER" --timeout 60000 --script "$work/$1.script" > "$work/$1.txt" 2> "$work/$1.err"; then
        cat "$work/$1.txt" "$work/$1.err"
        fail "$1: the driver failed"
    fi
}
# Share of pixels of a screenshot matching an expression, in a region given
# as ImageMagick gravity+geometry.
share() {  # share FILE GRAVITY GEOMETRY EXPR
    convert "$1" -gravity "$2" -crop "$3" +repage -fx "$4" -format "%[fx:mean]" info:
}
between() {  # between WHAT VALUE MIN MAX
    python3 -c "import sys; sys.exit(0 if float('$3') <= float('$2') <= float('$4') else 1)" ||
        fail "$1: $2 not in $3 .. $4"
    echo "$1: $2"
}

# 1. Every demo from its start option.
mkdir -p "$work/cwd"
demos="point_sprite:GL_PointSprite soft_shadows:GL_SoftShadows toon:GL_ToonShading simple_torus:GL_SimpleTorus vtf:GL_VertexTextureFetch"
for entry in $demos; do
    opt=${entry%%:*}
    drive "$opt" "start exe=$BIN/quarvel.exe cwd=$work/cwd args=\"/start_demo_gl2_$opt /bench_duration=4000 /bench_log_results /close_app_end_of_demo\"
wait-window title-contains=ThreadID timeout=60000 as=demo
sleep ms=2500
screenshot file=$work/$opt.bmp client=1
wait-exit timeout=60000 expect=0"
    convert "$work/$opt.bmp" "$SHOTS/gl2-$opt.png"
done
[ -f "$work/cwd/bench_result.csv" ] || fail "no bench_result.csv in the working directory"
python3 - "$work/cwd/bench_result.csv" $demos <<'PY' || fail "benchmark rows"
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="")))
header = rows[0]
assert header[7] == "Test name", header
want = [e.split(":")[1] for e in sys.argv[2:]]
got = [dict(zip(header, r)) for r in rows[1:]]
assert [r["Test name"] for r in got] == want, [r["Test name"] for r in got]
for r in got:
    assert int(r["width"]) > 0 and int(r["height"]) > 0, r
    assert int(r["AVG FPS"]) >= 1 and int(r["MIN FPS"]) <= int(r["MAX FPS"]), r
    print("%-22s avg %s min %s max %s" % (r["Test name"], r["AVG FPS"], r["MIN FPS"], r["MAX FPS"]))
PY

# What each scene shows (client area, 600 x 600 or what the window gives).
white='(r>0.85 && g>0.85 && b>0.85) ? 1 : 0'
# Particles: bright sprites in the fountain above the centre, the textured
# ground below, the statistics' fifth line.
between "particles: sprites in the fountain" "$(share "$work/point_sprite.bmp" Center 160x160+0-80 '(r>0.55 && g>0.55 && b>0.5) ? 1 : 0')" 0.05 1
between "particles: textured ground" "$(share "$work/point_sprite.bmp" South 400x120+0+40 '(b>0.2 && b>r) ? 1 : 0')" 0.3 1
# Soft shadows: lit surfaces in both lights' colours and dark shadowed ground.
between "soft shadows: orange light" "$(share "$work/soft_shadows.bmp" Center 0x0+0+0 '(r>g+0.08 && r>b+0.08 && r>0.25) ? 1 : 0')" 0.03 1
between "soft shadows: blue light" "$(share "$work/soft_shadows.bmp" Center 0x0+0+0 '(b>r+0.08 && b>0.25) ? 1 : 0')" 0.03 1
between "soft shadows: shadow (dark, not black)" "$(share "$work/soft_shadows.bmp" Center 0x0+0+0 '(r+g+b>0.02 && r+g+b<0.25) ? 1 : 0')" 0.02 1
# Toon: the blue background, the black silhouette, the torus's flat tones.
toon_bg='(abs(r-0.2)<0.03 && abs(g-0.4)<0.03 && abs(b-0.6)<0.03) ? 1 : 0'
between "toon: background" "$(share "$work/toon.bmp" Center 0x0+0+0 "$toon_bg")" 0.3 0.95
between "toon: black silhouette" "$(share "$work/toon.bmp" Center 400x400+0+0 '(r<0.05 && g<0.05 && b<0.05) ? 1 : 0')" 0.005 0.3
# Simple torus: a lit, textured torus on black in the middle, grid lines.
between "simple torus: torus" "$(share "$work/simple_torus.bmp" Center 200x120+0+0 '(r+g+b>0.3) ? 1 : 0')" 0.4 1
between "simple torus: black background" "$(share "$work/simple_torus.bmp" North 600x80+0+90 '(r+g+b<0.05) ? 1 : 0')" 0.5 1
# Displacement: the coloured surface fills the middle.
between "displacement: surface" "$(share "$work/vtf.bmp" Center 300x200+0+0 '(r+g+b>0.2) ? 1 : 0')" 0.8 1
for opt in point_sprite soft_shadows toon simple_torus vtf; do
    between "$opt: statistics lines" "$(share "$work/$opt.bmp" NorthWest 220x70+5+10 "$white")" 0.005 0.5
done

# 2. From the main window: toon (GL 9), then simple torus (GL 10).
drive window "start exe=$BIN/quarvel.exe cwd=$work/cwd
wait-window title-contains=Quarvel timeout=60000 as=main
wait-idle
click-at x=40 y=448
keys seq=\"down down down down down down down down down enter\"
sleep ms=300
click id=1111
wait-dialog title=\"GL 2.1 - CEL-SHADING\" timeout=20000 as=options
click id=1
wait-window title-contains=\"CEL-SHADING - [ThreadID\" any-process=1 timeout=60000 as=demo
sleep ms=1500
screenshot file=$work/toon-window.bmp client=1
close win=demo
wait-gone win=demo timeout=30000
use win=main
click-at x=40 y=448
keys seq=\"down enter\"
sleep ms=300
click id=1111
wait-dialog title=\"GL 1.2 - Simple Mesh\" timeout=20000 as=options2
click id=1
wait-window title-contains=\"Simple Mesh - [ThreadID\" any-process=1 timeout=60000 as=demo2
sleep ms=1500
screenshot file=$work/torus-window.bmp client=1
close win=demo2
wait-gone win=demo2 timeout=30000
use win=main
close
wait-exit timeout=30000 expect=0"
convert "$work/toon-window.bmp" "$SHOTS/gl2-toon-window.png"
convert "$work/torus-window.bmp" "$SHOTS/gl2-simple-torus-window.png"
between "toon from the combo: background" "$(share "$work/toon-window.bmp" Center 0x0+0+0 "$toon_bg")" 0.3 0.95
between "simple torus from the combo: torus" "$(share "$work/torus-window.bmp" Center 200x120+0+0 '(r+g+b>0.3) ? 1 : 0')" 0.4 1
echo "PASS"
