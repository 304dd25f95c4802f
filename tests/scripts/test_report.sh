#!/usr/bin/env bash
# The console report under Wine: key: value lines and a JSON document that
# parses and tells the truth about Wine's display adapter.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"

$RUN "$BIN/pelicor.exe" --no-cpu-speed > "$work/report.txt" 2> "$work/report.err"
# Wine's sound drivers stay unloaded (no sound device here): only the
# program's own lines, no ALSA complaints.
if grep -q 'ALSA' "$work/report.err"; then
    head -3 "$work/report.err"; echo "Wine's sound drivers were loaded"; exit 1
fi
$RUN "$BIN/pelicor.exe" --json --no-cpu-speed > "$work/report.json"
if $RUN "$BIN/pelicor.exe" --bogus > /dev/null 2>&1; then
    echo "an unknown option must fail"; exit 1
fi

python3 - "$work/report.json" "$work/report.txt" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
text = open(sys.argv[2], encoding="utf-8", errors="replace").read().splitlines()
p = doc["primary_adapter"]
assert p["found"] is True, p
assert p["display_device_string"] == "Wine Adapter", p["display_device_string"]
assert p["vendor_id"] == "0x0000" and p["device_id"] == "0x0000", p
assert p["name"] == "Wine Adapter" and p["codename"] == "n.a.", p
assert doc["engine"]["initialised"] is True
# Physical memory: the byte count is the whole size (this machine has more
# than 4 GiB), the kilobyte count the same size.
sysfacts = doc["system"]
assert sysfacts["physical_memory_bytes"] // 1024 == sysfacts["physical_memory_kb"], sysfacts
meminfo = dict(l.split(":", 1) for l in open("/proc/meminfo"))
host_kb = int(meminfo["MemTotal"].split()[0])
assert abs(sysfacts["physical_memory_kb"] - host_kb) <= host_kb // 20, (sysfacts["physical_memory_kb"], host_kb)
kv = dict(line.split(": ", 1) for line in text if ": " in line)
assert kv["primary_adapter.name"] == "Wine Adapter", kv.get("primary_adapter.name")
# every scalar of the JSON document appears as a key: value line
def walk(v, key=""):
    if isinstance(v, dict):
        for k, x in v.items():
            yield from walk(x, f"{key}.{k}" if key else k)
    elif isinstance(v, list):
        if all(not isinstance(x, (dict, list)) for x in v) and len(v) <= 8:
            yield key
        else:
            for i, x in enumerate(v):
                yield from walk(x, f"{key}[{i}]")
    else:
        yield key
missing = [k for k in walk(doc) if k not in kv]
assert not missing, missing[:10]
print("report ok:", len(kv), "lines")
PY
