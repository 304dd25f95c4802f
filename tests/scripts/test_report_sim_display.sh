#!/usr/bin/env bash
# The console report in simulation mode with a simulated primary display: an
# NVIDIA machine, an SLI pair and an AMD machine end to end, through the real
# registry procedures (the driver keys are written into the prefix first).
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"

for p in nv-gtx480 nv-gtx580-sli amd-hd5870-two-outputs; do
    [ -f "$PROFILES/$p.ini" ] || { echo "missing profile $p"; exit 1; }
    "$ROOT/tools/sim-registry.sh" "$PROFILES/$p.ini" "$BUILD/wineprefix"
    QUARVEL_SIM_PROFILE=$PROFILES/$p.ini $RUN "$BIN/pelicor.exe" --json --no-cpu-speed > "$work/$p.json"
done

python3 - "$work" <<'PY'
import json, os, sys
d = sys.argv[1]
def load(name):
    return json.load(open(os.path.join(d, name + ".json"), encoding="utf-8"))

def check(doc, path, want):
    v = doc
    for k in path.split("."):
        v = v[int(k)] if isinstance(v, list) else v[k]
    assert v == want, f"{path}: {v!r} != {want!r}"

def between(v, lo, hi, what):
    assert lo <= v <= hi, f"{what}: {v} not in [{lo}, {hi}]"

nv = load("nv-gtx480")
assert nv["engine"]["initialised"] is True
# The primary adapter's registry strings are read once the OpenGL context is up.
for doc in (nv,):
    assert doc["opengl"]["context_ready"] is True, "no OpenGL context: the registry strings go unread"
for path, want in [
    ("primary_adapter.vendor_kind", 1),
    ("primary_adapter.vendor_id", "0x10DE"),
    ("primary_adapter.device_id", "0x06C0"),
    ("primary_adapter.sub_vendor_id", "0x10DE"),
    ("primary_adapter.sub_device_id", "0x0758"),
    ("primary_adapter.name", "NVIDIA GeForce GTX 480"),
    ("primary_adapter.codename", "GF100"),
    ("primary_adapter.tdp_watts", 250),
    ("primary_adapter.shader_cores", 480),
    ("primary_adapter.video_memory_mb", 1536),
    ("primary_adapter.physical_gpus", 1),
    ("primary_adapter.logical_gpus", 1),
    ("nvidia.driver_version_number", 26089),
    ("nvidia.driver_branch", "r260_89"),
    ("nvidia.cpl_display_driver", "260.89"),
    ("nvidia.cpl_sli_mode", "DISABLED"),
    ("gpus.0.driver", "8.17.12.6089"),
]:
    check(nv, path, want)
between(nv["title_temperature_c"], 62, 82, "NVIDIA title temperature")
for path, want in [
        ("primary_adapter.driver_description", "Forceware 260.89 (11-24-2010) - GL:nvoglv64.dll"),
        ("primary_adapter.driver_version", "8.17.12.6089"),
        ("primary_adapter.driver_date", "11-24-2010"),
        ("primary_adapter.device_description", "NVIDIA GeForce GTX 480"),
        ("primary_adapter.adapter_string", "GeForce GTX 480"),   # UTF-16 binary value
        ("primary_adapter.bios_version", "70.00.1A.00.02"),
    ]:
        check(nv, path, want)

sli = load("nv-gtx580-sli")
for path, want in [
    ("primary_adapter.vendor_kind", 1),
    ("primary_adapter.codename", "GF110"),
    ("primary_adapter.name", "GeForce GTX 580"),
    ("primary_adapter.physical_gpus", 2),
    ("primary_adapter.logical_gpus", 1),
    ("nvidia.cpl_sli_gpu_count", 2),
    ("nvidia.cpl_sli_mode", "AFR"),
    ("nvidia.driver_version_number", 26699),
]:
    check(sli, path, want)

amd = load("amd-hd5870-two-outputs")
for path, want in [
    ("primary_adapter.vendor_kind", 2),
    ("primary_adapter.vendor_id", "0x1002"),
    ("primary_adapter.device_id", "0x6898"),
    ("primary_adapter.name", "ATI Radeon HD 5870"),
    ("primary_adapter.codename", "Cypress"),
    ("primary_adapter.tdp_watts", 188),
    ("primary_adapter.shader_cores", 1600),
    ("gpus.0.catalyst_version", "10.12"),
    ("gpus.0.driver", "8.791.0.0"),
    ("amd.gpu_count", 2),
]:
    check(amd, path, want)
assert len(amd["amd"]["adapters"]) == 2, amd["amd"]["adapters"]
between(amd["title_temperature_c"], 59, 65, "AMD title temperature")
for path, want in [
        ("primary_adapter.driver_description", "8.791.0.0 - Catalyst 10.12 (12-3-2010) - GL:atioglxx.dll"),
        ("primary_adapter.catalyst_version", "10.12"),
        ("primary_adapter.catalyst_release_version", "8.791-101203a-109557C-ATI"),
        ("primary_adapter.adapter_string", "ATI Radeon HD 5800 Series"),
        ("primary_adapter.bios_version", "113-C00801-100"),
        ("primary_adapter.video_memory_mb", 1024),
    ]:
        check(amd, path, want)
print("simulated displays ok")
PY
