#!/usr/bin/env bash
# NVIDIA's newer interface (the simulated nvml.dll in the prefix's system
# folder) end to end under Wine, on the modern NVIDIA profiles:
# - pelicor --json: every live value with the interface it came from
#   (Python's json), the classic values kept; a GTX 480 has no NVML value;
# - the viewer's GPU page on an RTX 5080 whose driver has no classic clock
#   call: the clocks come from NVML; on an RTX 3060 whose classic memory call
#   fails: the memory in use from NVML;
# - the monitor on an RTX 4090 with "/graph_view /log=FILE": Python's csv
#   reads the new columns with the profile's values, the graph view has the
#   power graph (six boxes); its detailed view is kept as a screenshot.
# The screenshots stay in <build>/screenshots/nvml-*.png.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
need_files "$BIN/gpu.exe" "$BIN/quarvel.exe" "$BIN/pelicor.exe" "$DRIVER" "$BUILD/standins/nvml.dll" \
    "$BUILD/wineprefix/drive_c/windows/system32/nvml.dll"
DRIVE_TIMEOUT=15000
SHOT_PREFIX=nvml
winwork=$(winepath_of "$work")
source "$(dirname "$0")/monitor_lib.sh"

# ---------------------------------------------------------------- pelicor --json
for p in nv-rtx4090 nv-gtx480; do
    QUARVEL_SIM_PROFILE=$(winepath_of "$PROFILES/$p.ini") \
        bash -c "cd '$BIN' && $RUN '$BIN/pelicor.exe' --json --no-cpu-speed" > "$work/$p.json" 2> /dev/null ||
        fail "$p: pelicor --json failed"
done
python3 - "$work/nv-rtx4090.json" "$work/nv-gtx480.json" <<'PY'
import json, sys
rtx = json.load(open(sys.argv[1]))["gpus"][0]["live"]["sensors"]
def check(key, source, lo, hi):
    v = rtx[key]
    assert v["source"] == source, (key, v)
    assert lo - 0.05 <= v["value"] <= hi + 0.05, (key, v)
# [nvml] of the profile: power 312 ~ 90 W of 450 W, PCIe 4.0 x16, video 1920 ~ 60, throttle 0x4
check("power_w", "NVML", 222, 402)
check("power_limit_w", "NVML", 450, 450)
check("pcie_gen_current", "NVML", 4, 4)
check("pcie_width_max", "NVML", 16, 16)
check("video_clock_mhz", "NVML", 1860, 1980)
check("throttle_reasons", "NVML", 4, 4)
# the classic calls answer these: temp_gpu 56 ~ 8, pstate0 2235 ~ 150, 10501, dedicated 24576 MB
check("edge_temperature_c", "NVAPI", 48, 64)
check("gpu_clock_mhz", "NVAPI", 2085, 2385)
check("memory_clock_mhz", "NVAPI", 10501, 10501)
check("memory_total_mb", "NVAPI", 24576, 24576)
classic = json.load(open(sys.argv[2]))["gpus"][0]["live"]["sensors"]
assert classic and all(v["source"] == "NVAPI" for v in classic.values()), classic
assert "power_w" not in classic, classic
print("json ok:", sorted(rtx))
PY

# ---------------------------------------------------------------- the GPU page
page() {
    local name=$1 profile=$2
    drive "$name" "start exe=$BIN/quarvel.exe cwd=$BIN env=QUARVEL_SIM_PROFILE=$PROFILES/$profile.ini
wait-window as=main title-contains=Brindlo timeout=60000
$FACTS_FINAL
sleep ms=1500
text id=1137
text id=1138
text id=1014
text id=1012
screenshot file=$work/$name-gpu.bmp
click id=1
wait-exit expect=0"
}
page page5080 nv-rtx5080
page page3060 nv-rtx3060
python3 - "$(value page5080 text.1137)" "$(value page5080 text.1138)" "$(value page3060 text.1014)" <<'PY'
import re, sys
gpu, mem, used = sys.argv[1:4]
# no classic state table: NVML's current clocks, 2295 ~ 200 and 15001 MHz
m = re.fullmatch(r"(\d+\.\d)MHz", gpu)
assert m and 2094.5 <= float(m.group(1)) <= 2495.5, gpu
assert mem == "15001.0MHz", mem
# classic memory call fails: NVML's 3072 ~ 1024 MB of 12288 MB
m = re.fullmatch(r"(\d+\.\d)% \((\d+) MB\)", used)
assert m, used
mb = int(m.group(2))
assert 2048 <= mb <= 4096, used
assert abs(float(m.group(1)) - mb * 100.0 / 12288) <= 0.06, used
print("page ok:", gpu, mem, used)
PY

# ---------------------------------------------------------------- the monitor: log and graphs, then the detailed view
run_monitor rtx4090 nv-rtx4090 "/graph_view /log=$winwork\\nvml.csv" "
wait-window as=main title-contains=\"logging to nvml.csv\" timeout=10000
sleep ms=8000
screenshot client=1 file=$work/rtx4090-graph.bmp
kill
"
python3 - "$work/nvml.csv" <<'PY'
import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    rows = list(csv.reader(f))
header, rows = rows[0], rows[1:]
added = ["Hot spot temperature (C)", "Power (W)", "Power limit (W)", "GPU memory used (MB)",
         "GPU memory total (MB)", "Video clock (MHz)", "PCIe generation", "PCIe generation max",
         "PCIe width", "PCIe width max", "Throttle reasons"]
assert header[-len(added):] == added, header
assert len(rows) >= 5 and all(len(r) == len(header) for r in rows), len(rows)
col = {n: i for i, n in enumerate(header)}
ranges = {"Power (W)": (222, 402), "Power limit (W)": (450, 450), "GPU memory total (MB)": (24576, 24576),
          "GPU memory used (MB)": (3072, 9216), "Video clock (MHz)": (1860, 1980), "PCIe generation": (4, 4),
          "PCIe generation max": (4, 4), "PCIe width": (16, 16), "PCIe width max": (16, 16),
          "Throttle reasons": (4, 4), "GPU temperature (C)": (48, 64), "GPU clock (MHz)": (2085, 2385)}
for r in rows:
    for name, (lo, hi) in ranges.items():
        v = float(r[col[name]])
        assert lo - 0.05 <= v <= hi + 0.05, (name, v)
    assert r[col["Hot spot temperature (C)"]] == "", "NVML has no hot spot here"
assert len({r[col["Power (W)"]] for r in rows}) > 1, "the power moves"
print("log ok: %d rows" % len(rows))
PY
convert "$work/rtx4090-graph.bmp" "$work/graph.ppm"
python3 - "$work/graph.ppm" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
parts, pos = [], 0
while len(parts) < 4:
    while data[pos:pos + 1].isspace():
        pos += 1
    end = pos
    while not data[end:end + 1].isspace():
        end += 1
    parts.append(data[pos:end])
    pos = end
w, h, px = int(parts[1]), int(parts[2]), data[pos + 1:]
at = lambda x, y: tuple(px[3 * (y * w + x):3 * (y * w + x) + 3])
BORDER, POWER = (90, 90, 90), (255, 90, 160)
# top and bottom edges of the boxes: rows with a border run of 100 pixels or more
edges = [y for y in range(h) if sum(1 for x in range(w) if at(x, y) == BORDER) >= 100]
runs = [y for i, y in enumerate(edges) if i == 0 or edges[i - 1] != y - 1]
assert len(runs) == 12, ("six boxes, two edges each", runs)
power = [(x, y) for y in range(runs[10], runs[11]) for x in range(w) if at(x, y) == POWER]
assert power and len({y for _, y in power}) > 2, "the power line moves inside the sixth box"
print("graphs ok: six boxes, power line over %d rows" % len({y for _, y in power}))
PY

run_monitor rtx5080 nv-rtx5080 "/detailed_view" "
sleep ms=3000
window-size key=size
screenshot client=1 file=$work/rtx5080-detailed.bmp
close
wait-exit expect=0
"
echo "nvml end-to-end ok"
