#!/usr/bin/env bash
# The fur demo end to end under Wine on llvmpipe, started two ways:
#  1. from the command line ("/start_demo_gl2_furry_cube" with a benchmark
#     duration, logging and the application close): it writes one CSV row
#     (read with Python's csv module) whose MSAA column is the renderer's
#     multisample count, and quits; it runs from a working directory other
#     than the viewer's folder, which must stay the working directory (the
#     CSV lands there, media come from the viewer's folder);
#  2. from the main window (combo box, Start, the options dialog's "Go!"),
#     while the first run may still be ending: the demo window shows the fur
#     cube on its background with the logo in the bottom-right corner
#     (screenshot <build>/screenshots/fur-demo.png), then closes on request;
#     the viewer quits normally;
#  3. the viewer closed while the demo draws exits cleanly;
#  4. a viewer without media beside it refuses the demo with its message.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
need_files "$BIN/quarvel.exe" "$DRIVER"
[ -f "$BIN/media/textures/fur_color.jpg" ] || fail "no generated media beside the program"
DRIVE_TIMEOUT=60000

# 1. Command line, benchmark with logging, from another working directory.
mkdir -p "$work/cwd"
drive cmdline "start exe=$BIN/quarvel.exe cwd=$work/cwd args=\"/start_demo_gl2_furry_cube /bench_duration=6000 /bench_log_results /close_app_end_of_demo /demo_msaa=4\"
wait-window title-contains=ThreadID timeout=60000 as=demo
sleep ms=4000
screenshot file=$work/cmdline.bmp
wait-exit timeout=90000 expect=0"
convert "$work/cmdline.bmp" "$SHOTS/fur-demo-cmdline.png"
[ -f "$work/cwd/bench_result.csv" ] || fail "no bench_result.csv in the working directory"
python3 - "$work/cwd/bench_result.csv" <<'PY' || fail "benchmark row"
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="")))
assert rows[0][:9] == ["Renderer", "Driver", "CL name", "CL type", "CL CU", "CL CU Clock(MHz)", "CL Driver",
                       "Test name", "MSAA"], rows[0]
assert len(rows) == 2, rows
row = dict(zip(rows[0], rows[1]))
assert row["Test name"] == "GL_Furry_Cube", row
msaa = int(row["MSAA"])
# The renderer's count: llvmpipe gives the 4 samples asked for, or none.
assert msaa in (0, 4), row
assert int(row["width"]) > 0 and int(row["height"]) > 0, row
assert int(row["AVG FPS"]) >= 1 and int(row["MIN FPS"]) <= int(row["MAX FPS"]), row
print("row:", rows[1])
PY

# 2. From the main window.
drive window "start exe=$BIN/quarvel.exe cwd=$work/cwd
wait-window title-contains=Brindlo timeout=60000 as=main
wait-idle
# real clicks and keys wait until the start-up facts have filled the pages
$FACTS_FINAL
click-at x=40 y=448
keys seq=\"down down down tab\"
sleep ms=300
click id=1111
wait-dialog timeout=20000 as=options
click id=1
wait-window title-contains=\"Furry Cube - [ThreadID\" any-process=1 timeout=60000 as=demo
sleep ms=8000
screenshot file=$work/fur.bmp
close win=demo
wait-gone win=demo timeout=30000
use win=main
close
wait-exit timeout=30000 expect=0"
convert "$work/fur.bmp" "$SHOTS/fur-demo.png"
cat "$work/window.txt"

# What a person sees (the whole window, frame included): share of pixels
# matching an expression in a region given as ImageMagick gravity+geometry.
share() {  # share GRAVITY GEOMETRY EXPR
    convert "$work/fur.bmp" -gravity "$1" -crop "$2" +repage -fx "$3" -format "%[fx:mean]" info:
}
at_least() {  # at_least WHAT VALUE MIN
    python3 -c "import sys; sys.exit(0 if float('$2') >= float('$3') else 1)" || fail "$1: $2 < $3"
    echo "$1: $2"
}
bright_cyan='(b>0.75 && g>0.6) ? 1 : 0'
orange_or_dark='(r>b+0.12 || (r<0.25 && g<0.25 && b<0.25)) ? 1 : 0'
blue='(b>r+0.15) ? 1 : 0'
white='(r>0.85 && g>0.85 && b>0.85) ? 1 : 0'
at_least "logo in the bottom-right corner" "$(share SouthEast 120x120+8+8 "$bright_cyan")" 0.08
at_least "fur cube in the middle" "$(share Center 120x120+0+0 "$orange_or_dark")" 0.8
at_least "background picture" "$(share Center 0x0+0+0 "$blue")" 0.05
at_least "statistics lines" "$(share NorthWest 220x70+6+26 "$white")" 0.01
[ ! -f "$work/cwd/bench_result.csv" ] || [ "$(wc -l < "$work/cwd/bench_result.csv")" -eq 2 ] || fail "a row without logging"

# 3. The viewer closed while the demo draws: the demo stops, the engine is
#    released after its last frame, the viewer exits cleanly.
drive quit "start exe=$BIN/quarvel.exe cwd=$work/cwd args=/start_demo_gl2_furry_cube
wait-window title-contains=ThreadID timeout=60000 as=demo
wait-window title-contains=Brindlo timeout=20000 as=main
sleep ms=3000
use win=main
close
wait-exit timeout=60000 expect=0"

# 4. A viewer folder without the media refuses the demo with its message,
#    even when the working directory holds them (the media are not looked up
#    in the working directory).
mkdir -p "$work/nomedia"
cp "$BIN/quarvel.exe" "$work/nomedia/"
drive nomedia "start exe=$work/nomedia/quarvel.exe cwd=$BIN args=/start_demo_gl2_furry_cube
wait-dialog title=\"Quarvel Error\" timeout=60000 as=box
statics contains=\"Could not load fur color texture. Fur Benchmark startup failed.\"
click id=1
wait-gone win=box
wait-window title-contains=Brindlo timeout=20000 as=main
close
wait-exit timeout=30000 expect=0"
echo "PASS"
