#!/usr/bin/env bash
# The console report on AMD cards of the newer Overdrive interfaces: an RDNA
# card whose Overdrive 5 answers nothing shows temperature, clocks, fan and
# load from its PM log (Overdrive 8) in the card's ranges, a Polaris card
# shows its Overdrive N values beside its Overdrive 5 temperature, and the
# classic HD 5870 shows what it always showed (no load).
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"

for p in amd-rx7900xtx amd-rx580 amd-hd5870-two-outputs; do
    [ -f "$PROFILES/$p.ini" ] || { echo "missing profile $p"; exit 1; }
    "$ROOT/tools/sim-registry.sh" "$PROFILES/$p.ini" "$BUILD/wineprefix"
    QUARVEL_SIM_PROFILE=$PROFILES/$p.ini $RUN "$BIN/pelicor.exe" --json --no-cpu-speed > "$work/$p.json"
done

python3 - "$work" <<'PY'
import json, os, sys
d = sys.argv[1]
def load(name):
    return json.load(open(os.path.join(d, name + ".json"), encoding="utf-8"))

def between(v, lo, hi, what):
    assert lo <= v <= hi, f"{what}: {v} not in [{lo}, {hi}]"

# RX 7900 XTX: edge 45-75 C, graphics clock 2100-2500 MHz, memory 2500 MHz,
# fan 25-65 % and at most 3000 RPM, load 25-95 %.
xtx = load("amd-rx7900xtx")
assert xtx["amd"]["gpu_count"] == 1, xtx["amd"]
g = xtx["gpus"][0]
assert g["name"] == "AMD Radeon RX 7900 XTX", g["name"]
live = g["live"]
between(live["temperature_gpu_c"], 45, 75, "XTX temperature")
between(live["current_gpu_mhz"], 2100, 2500, "XTX graphics clock")
assert live["current_memory_mhz"] == 2500, live
between(live["fan_percent"], 25, 65, "XTX fan %")
between(live["fan_rpm"], 1000, 3000, "XTX fan RPM")
between(live["gpu_load_percent"], 25, 95, "XTX load")
between(live["memory_controller_load_percent"], 15, 65, "XTX memory controller load")
between(xtx["title_temperature_c"], 45, 75, "XTX title temperature")

# RX 580: the Overdrive 5 temperature (64 ~ 6), Overdrive N clocks and fan.
rx = load("amd-rx580")
g = rx["gpus"][0]
assert g["name"] == "AMD Radeon RX 580", g["name"]
live = g["live"]
between(live["temperature_gpu_c"], 58, 70, "RX 580 temperature")
between(live["current_gpu_mhz"], 1160, 1340, "RX 580 graphics clock")
assert live["current_memory_mhz"] == 2000, live
between(live["fan_rpm"], 1000, 2200, "RX 580 fan RPM")
between(live["gpu_load_percent"], 20, 90, "RX 580 load")

# HD 5870: Overdrive 5 only, as before: no load, the highest level's clocks.
hd = load("amd-hd5870-two-outputs")
for g in hd["gpus"]:
    assert "gpu_load_percent" not in g["live"], g["live"]
live = hd["gpus"][0]["live"]
assert live["current_gpu_mhz"] == 850 and live["current_memory_mhz"] == 1200, live
between(hd["title_temperature_c"], 59, 65, "HD 5870 title temperature")
print("ok")
PY
