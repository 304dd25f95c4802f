#!/usr/bin/env bash
# The particle, soft shadow, toon, simple torus and displacement demos end to
# end under Wine on llvmpipe:
#  1. each from its start option with a 4 s benchmark, logging and the
#     application close, from a working directory other than the viewer's
#     folder: a screenshot while it runs shows its scene, it writes its row
#     (read with Python's csv module) under its test name, and the viewer
#     quits with code 0;
#  2. the toon demo from the main window's combo box and Start button
#     (options dialog "Go!"), shown, then closed on request;
#  3. a viewer folder without the media refuses the soft shadow demo with its
#     message, though the working directory holds them (media come from the
#     viewer's folder by absolute path, never from the working directory).
# Screenshots go to <build>/screenshots/gl2-*.png.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
need_files "$BIN/quarvel.exe" "$DRIVER"
for f in ps_color1.jpg ps_color2.jpg ss_color1.jpg ss_color2.jpg ss_color3.jpg; do
    [ -f "$BIN/media/textures/$f" ] || fail "no generated media/textures/$f beside the program"
done
DRIVE_TIMEOUT=60000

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

# What each scene shows: shares of client-area pixels matching a colour
# rule in a region (read from the 24-bit BMP captures with the standard
# library), each within its bounds.
check_pictures() {  # check_pictures CHECKS_FILE
    python3 - "$work" "$1" <<'PY' || fail "what the screenshots show"
import struct, sys
work, checks = sys.argv[1], sys.argv[2]
cache = {}
def load(name):
    if name not in cache:
        data = open("%s/%s.bmp" % (work, name), "rb").read()
        off, = struct.unpack_from("<I", data, 10)
        w, h = struct.unpack_from("<ii", data, 18)
        bpp, = struct.unpack_from("<H", data, 28)
        assert bpp == 24, (name, bpp)
        cache[name] = (w, abs(h), h > 0, off, (w * 3 + 3) & ~3, data)
    return cache[name]
def box(name, where, w, h, dx, dy):
    W, H = load(name)[:2]
    w, h = (W if w == 0 else min(w, W)), (H if h == 0 else min(h, H))
    x = {"c": (W - w) // 2, "n": (W - w) // 2, "s": (W - w) // 2, "nw": 0}[where] + dx
    y = {"c": (H - h) // 2, "n": 0, "s": H - h, "nw": 0}[where] + dy
    return max(0, x), max(0, y), w, h
ok = True
for line in open(checks):
    if not line.strip():
        continue
    label, name, where, w, h, dx, dy, lo, hi, rule = line.rstrip("\n").split("|")
    W, H, bottom_up, off, stride, data = load(name)
    x0, y0, bw, bh = box(name, where, int(w), int(h), int(dx), int(dy))
    test = eval("lambda r, g, b: " + rule)
    hits = total = 0
    for y in range(y0, min(H, y0 + bh)):
        row = off + ((H - 1 - y) if bottom_up else y) * stride
        px = data[row + x0 * 3: row + min(W, x0 + bw) * 3]
        for i in range(0, len(px), 3):
            total += 1
            if test(px[i + 2] / 255.0, px[i + 1] / 255.0, px[i] / 255.0):
                hits += 1
    share = hits / total if total else 0.0
    good = float(lo) <= share <= float(hi)
    ok = ok and good
    print("%s: %.4f (%s .. %s)%s" % (label, share, lo, hi, "" if good else "  <-- FAIL"))
sys.exit(0 if ok else 1)
PY
}
# label|picture|region (c, n, s or nw, width, height, x and y shift; 0 = whole)|min|max|rule
cat > "$work/checks" <<'CHECKS'
particles: sprites in the fountain|point_sprite|c|160|160|0|-80|0.05|1|r > 0.55 and g > 0.55 and b > 0.5
particles: textured ground|point_sprite|s|400|120|0|-40|0.3|1|b > 0.2 and b > r
particles: statistics lines|point_sprite|nw|220|70|5|10|0.005|0.6|r > 0.85 and g > 0.85 and b > 0.85
soft shadows: warm lit surfaces|soft_shadows|c|0|0|0|0|0.03|1|r > g + 0.08 and r > b + 0.08 and r > 0.25
soft shadows: highlights|soft_shadows|c|0|0|0|0|0.01|1|r + g + b > 1.2
soft shadows: shadow (dark, not black)|soft_shadows|c|0|0|0|0|0.02|1|0.02 < r + g + b < 0.25
soft shadows: statistics lines|soft_shadows|nw|220|70|5|10|0.005|0.5|r > 0.85 and g > 0.85 and b > 0.85
toon: background|toon|c|0|0|0|0|0.3|0.95|abs(r - 0.2) < 0.03 and abs(g - 0.4) < 0.03 and abs(b - 0.6) < 0.03
toon: black silhouette|toon|c|400|400|0|0|0.005|0.3|r < 0.05 and g < 0.05 and b < 0.05
toon: statistics lines|toon|nw|220|70|5|10|0.005|0.5|r > 0.85 and g > 0.85 and b > 0.85
simple torus: lit torus|simple_torus|c|200|120|0|0|0.4|1|r + g + b > 0.3
simple torus: black background|simple_torus|n|600|80|0|90|0.5|1|r + g + b < 0.05
simple torus: statistics lines|simple_torus|nw|220|70|5|10|0.005|0.5|r > 0.85 and g > 0.85 and b > 0.85
displacement: surface|vtf|c|300|200|0|0|0.8|1|r + g + b > 0.2
displacement: statistics lines in green|vtf|nw|220|70|5|10|0.005|0.5|g > 0.7 and 0.3 < r < 0.5 and b < 0.3
CHECKS
check_pictures "$work/checks"

# 2. From the main window: the toon demo (GL 9).
drive window "start exe=$BIN/quarvel.exe cwd=$work/cwd
wait-window title-contains=Brindlo timeout=60000 as=main
wait-idle
# real clicks and keys wait until the start-up facts have filled the pages
$FACTS_FINAL
click-at x=40 y=448
keys seq=\"down down down down down down down down down tab\"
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
close
wait-exit timeout=30000 expect=0"
convert "$work/toon-window.bmp" "$SHOTS/gl2-toon-window.png"
echo "toon from the combo: background|toon-window|c|0|0|0|0|0.3|0.95|abs(r - 0.2) < 0.03 and abs(g - 0.4) < 0.03 and abs(b - 0.6) < 0.03" > "$work/checks2"
check_pictures "$work/checks2"

# 3. No media beside the viewer: the soft shadow demo refuses with its message.
mkdir -p "$work/nomedia"
cp "$BIN/quarvel.exe" "$work/nomedia/"
drive nomedia "start exe=$work/nomedia/quarvel.exe cwd=$BIN args=/start_demo_gl2_soft_shadows
wait-dialog title=\"Quarvel Error\" timeout=60000 as=box
statics contains=\"Could not load soft shadows textures!\"
click id=1
wait-gone win=box
wait-window title-contains=Brindlo timeout=20000 as=main
close
wait-exit timeout=30000 expect=0"
echo "PASS"
