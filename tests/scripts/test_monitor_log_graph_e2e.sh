#!/usr/bin/env bash
# gpu.exe's sensor log and history graphs end to end under Wine, driven by
# uidriver.exe:
# - the mixed three-GPU machine with "/graph_view /log=FILE": the title tells
#   the log, the graphs draw moving lines inside their boxes; the monitor is
#   then killed, and Python's csv module reads every row back whole, one row
#   per GPU per second, with values inside the ranges the profile moves them in;
# - one NVIDIA card and an AMD card in the graph view; a file holding
#   something else is not touched unless the user says so;
# - a log every 1.5 s: its rows keep that interval also while the view is
#   changed;
# - Wine's own adapter (no sensors): "No sensor data." and no boxes; a log
#   path that cannot be opened gives a message box and the monitor runs on;
#   Tools > "Start logging..." through the save dialog, then "Stop logging".
# The screenshots stay in <build>/screenshots/monitor-graph-*.png.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
need_files "$BIN/gpu.exe" "$DRIVER"
DRIVE_TIMEOUT=15000
SHOT_PREFIX=monitor-graph
winwork=$(winepath_of "$work")

source "$(dirname "$0")/monitor_lib.sh"

# graphs SHOT GPUS BOXES MOVING: the graph boxes (their border colour) and
# the lines (the sensors' colours) of a client-area screenshot; BOXES boxes
# in all, and at least MOVING lines that span more than two pixel rows.
graphs() {
    convert "$1" "$work/shot.ppm"
    python3 - "$work/shot.ppm" "$2" "$3" "$4" <<'PY'
import sys
path, gpus, want_boxes, want_moving = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
data = open(path, "rb").read()
# binary PPM: magic, width, height, maxval, then RGB bytes
parts, pos = [], 0
while len(parts) < 4:
    while data[pos:pos + 1].isspace():
        pos += 1
    end = pos
    while not data[end:end + 1].isspace():
        end += 1
    parts.append(data[pos:end])
    pos = end
pos += 1
w, h = int(parts[1]), int(parts[2])
px = data[pos:]
def at(x, y):
    i = 3 * (y * w + x)
    return tuple(px[i:i + 3])
BORDER = (90, 90, 90)
LINES = [(255, 120, 60), (60, 200, 255), (255, 210, 60), (190, 130, 255), (100, 230, 100)]
# Boxes: maximal horizontal runs of border colour at least 100 pixels long are top and bottom edges.
runs = []
for y in range(h):
    x = 0
    while x < w:
        if at(x, y) == BORDER:
            s = x
            while x < w and at(x, y) == BORDER:
                x += 1
            if x - s >= 100:
                runs.append((s, x, y))
        else:
            x += 1
boxes = []
for s, e, y in runs:
    for b in boxes:
        if b[0] == s and b[1] == e and b[3] is None and y > b[2] + 5:
            b[3] = y
            break
    else:
        boxes.append([s, e, y, None])
boxes = [b for b in boxes if b[3] is not None]
print("boxes:", [tuple(b) for b in boxes])
assert len(boxes) == want_boxes, (len(boxes), want_boxes)
inside = lambda x, y: any(b[0] < x < b[1] - 1 and b[2] < y < b[3] for b in boxes)
moving = 0
for colour in LINES:
    pts = [(x, y) for y in range(h) for x in range(w) if at(x, y) == colour]
    outside = [p for p in pts if not inside(*p)]
    assert not outside, ("line pixels outside the boxes", colour, outside[:5])
    for b in boxes:
        rows = {y for x, y in pts if b[0] < x < b[1] and b[2] < y < b[3]}
        if len(rows) > 2:
            moving += 1
print("lines that move:", moving)
assert moving >= want_moving, (moving, want_moving)
PY
}

# ---------------------------------------------------------------- mixed machine: graphs and a log, then killed
run_monitor mixed mixed-3gpu "/graph_view /log=$winwork\\gpu.csv" "
wait-window as=main title-contains=\"logging to gpu.csv\" timeout=10000
title key=title contains=\"logging to gpu.csv\"
menu-text id=32791 key=logging expect=\"Stop logging\"
window-size key=size expect=1050x600
sleep ms=10000
screenshot client=1 file=$work/mixed-graph.bmp
kill
"
check mixed size 1050x600
# 11 boxes: five graphs for each NVIDIA card, the temperature of the AMD one;
# temperature and usage move on both NVIDIA cards, the temperature on the AMD one.
graphs "$work/mixed-graph.bmp" 3 11 4
python3 - "$work/gpu.csv" <<'PY'
import csv, datetime, sys
raw = open(sys.argv[1], "rb").read()
assert raw.startswith(b"\xef\xbb\xbf"), "UTF-8 with a byte-order mark"
assert raw.endswith(b"\r\n"), "the killed monitor left a half row"
with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    rows = list(csv.reader(f))
header, rows = rows[0], rows[1:]
assert header[:4] == ["Time", "Seconds", "GPU", "Name"], header
assert all(len(r) == len(header) for r in rows), "every row has the header's columns"
col = {name: i for i, name in enumerate(header)}
samples = [rows[i:i + 3] for i in range(0, len(rows), 3)]
assert len(rows) % 3 == 0 and len(samples) >= 7, len(rows)
names = ["NVIDIA GeForce GTX 480", "ATI Radeon HD 5770", "NVIDIA GeForce GTS 450"]
previous = None
for s in samples:
    assert [r[col["GPU"]] for r in s] == ["1", "2", "3"], s
    assert [r[col["Name"]] for r in s] == names, [r[col["Name"]] for r in s]
    assert len({r[col["Time"]] for r in s}) == 1 and len({r[col["Seconds"]] for r in s}) == 1
    t = datetime.datetime.fromisoformat(s[0][col["Time"]])
    assert t.utcoffset() is not None
    if previous:
        step = float(s[0][col["Seconds"]]) - float(previous[0][col["Seconds"]])
        assert 0.8 <= step <= 1.2, ("one sample a second", step)
        assert t > datetime.datetime.fromisoformat(previous[0][col["Time"]])
    previous = s
span = float(samples[-1][0][col["Seconds"]]) - float(samples[0][0][col["Seconds"]])
assert abs(span - (len(samples) - 1)) <= 1.0, (span, len(samples))
# Values inside the profile's ranges ("base ~ amplitude / period"); AMD has no
# current clocks or loads: empty, not zero.
ranges = [
    {"GPU temperature (C)": (62, 78), "GPU usage (%)": (25, 85), "Fan (RPM)": (2000, 2600),
     "Fan (%)": (42, 62), "GPU clock (MHz)": (701, 701), "Memory clock (MHz)": (1848, 1848)},
    {"GPU temperature (C)": (54, 60), "Fan (%)": (28, 38), "Fan (RPM)": (1400, 1800)},
    {"GPU temperature (C)": (42, 48), "GPU usage (%)": (1, 9), "GPU clock (MHz)": (783, 783)},
]
for s in samples:
    for gpu, r in enumerate(s):
        for name, (lo, hi) in ranges[gpu].items():
            v = float(r[col[name]])
            assert lo - 0.05 <= v <= hi + 0.05, (gpu + 1, name, v)
    for name in ("GPU clock (MHz)", "GPU usage (%)", "VDDC (V)", "PCB temperature (C)"):
        assert s[1][col[name]] == "", (name, s[1][col[name]])
temps = {float(s[0][col["GPU temperature (C)"]]) for s in samples}
assert len(temps) > 1, "the temperature moves"
print("log ok: %d samples of 3 GPUs over %.1f s" % (len(samples), span))
PY

# ---------------------------------------------------------------- one NVIDIA card; a file that holds something else
printf 'quarterly figures\r\n1,2,3\r\n' > "$work/other.csv"
cp "$work/other.csv" "$work/other.orig"
run_monitor nv nv-gtx480 "/graph_view /log=$winwork\\other.csv" "
wait-dialog as=ask title=Orvane
statics key=ask contains=\"holds something else\"
click id=2
wait-gone
use win=main
title key=title expect=\"Orvane v0.4.4\"
window-size key=size expect=350x600
sleep ms=3500
screenshot client=1 file=$work/nv-graph.bmp
command id=105
wait-exit expect=0
"
cmp -s "$work/other.csv" "$work/other.orig" || fail "nv: the other file was changed"
graphs "$work/nv-graph.bmp" 1 5 1

# ---------------------------------------------------------------- a log interval that is not whole seconds; view changes while logging
run_monitor interval nv-gtx480 "/log=$winwork\\interval.csv /log_interval=1500" "
wait-window as=main title-contains=\"logging to interval.csv\" timeout=10000
sleep ms=3700
command id=32790
sleep ms=2600
command id=32771
sleep ms=3300
command id=105
wait-exit expect=0
"
# Every row on the 1.5 s grid of the first (a late pass moves its own row
# only); the view changes at about 3.7 s and 6.3 s write no rows of their own.
python3 - "$work/interval.csv" <<'PY'
import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    rows = list(csv.reader(f))
header, rows = rows[0], rows[1:]
seconds = [float(r[header.index("Seconds")]) for r in rows]
assert len(seconds) >= 5, seconds
for s in seconds:
    k = round(s / 1.5)
    assert abs(s - 1.5 * k) <= 0.375, ("a row off the 1.5 s grid", s, seconds)
assert all(b > a + 0.75 for a, b in zip(seconds, seconds[1:])), ("two rows closer than the interval", seconds)
print("interval ok:", seconds)
PY

# ---------------------------------------------------------------- an AMD card (two GPUs)
run_monitor amd amd-hd5870-two-outputs "/graph_view" "
window-size key=size expect=700x600
sleep ms=3500
screenshot client=1 file=$work/amd-graph.bmp
command id=32790
sleep ms=1500
window-size key=back expect=370x500
command id=105
wait-exit expect=0
"
graphs "$work/amd-graph.bmp" 2 2 0
check amd back 370x500

# ---------------------------------------------------------------- Wine's own adapter: no sensors
run_monitor wine "" "/graph_view /log=$winwork\\no_such_folder\\x.csv" "
wait-dialog as=error title=Orvane
statics key=error contains=\"could not be opened\" contains=\"no_such_folder\"
click id=1
wait-gone
use win=main
window-size key=size expect=350x250
sleep ms=2500
screenshot client=1 file=$work/wine-graph.bmp
pixel-stats key=text colour=250,250,250 min=0.002
command id=32791
wait-dialog as=save title=\"Start logging\"
set-text id=1148 text=\"$winwork\\menu.csv\"
click id=1
wait-gone
use win=main
title key=logging contains=\"logging to menu.csv\"
menu-text id=32791 key=stop expect=\"Stop logging\"
command id=32791
menu-text id=32791 key=start expect=\"Start logging...\"
title key=stopped expect=\"Orvane v0.4.4\"
command id=105
wait-exit expect=0
"
graphs "$work/wine-graph.bmp" 0 0 0
grep -q '^error=.*Reason: ' "$work/wine.txt" || fail "wine: the message does not tell the reason"
# Without a GPU there are no rows, but the header is there.
python3 - "$work/menu.csv" <<'PY'
import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    rows = list(csv.reader(f))
assert len(rows) == 1 and rows[0][:4] == ["Time", "Seconds", "GPU", "Name"], rows
PY
echo "monitor log and graphs end-to-end ok"
