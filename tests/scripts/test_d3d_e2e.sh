#!/usr/bin/env bash
# Direct3D under Wine against d3d_oracle.exe, a small program of the tests
# that asks DXGI, Direct3D 11 and Direct3D 12 directly:
#   - pelicor.exe --json, the headless report and XML export, the "Direct3D"
#     tab, its "Details..." window and the GPU page's Direct3D row agree with
#     it on every adapter's description, IDs, LUID and memory, the Direct3D 11
#     feature level, threading and doubles, and the Direct3D 12 feature level,
#     shader model and tiers;
#   - with d3d12.dll and then dxgi.dll hidden from the programs (DLL overrides
#     that disable them): the texts for missing support, exit codes 0, and the
#     rest of the report unchanged.
# Screenshots of the tab stay in <build>/screenshots/d3d-page*-tab.png.
#   test_d3d_e2e.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"

need_files "$BIN/quarvel.exe" "$BIN/pelicor.exe" "$BIN/d3d_oracle.exe" "$DRIVER"
$RUN "$BIN/d3d_oracle.exe" > "$work/oracle.json" 2> /dev/null || fail "d3d_oracle.exe failed"

# run_all SUFFIX [VAR=VALUE...]: pelicor's JSON, the headless report and XML,
# and the pages read by the driver, with the given environment.
run_all() {
    local s=$1
    shift
    export_facts "$s" "$@"
    local details=""
    [ -n "$s" ] || details='click id=1401
wait-dialog as=details title="Quarvel - Direct3D Information"
items id=1444 sep=~
click id=1
wait-gone'
    drive "page$s" "start exe=$BIN/quarvel.exe cwd=$BIN
wait-window as=main title-contains=Brindlo timeout=60000
$FACTS_FINAL
text id=1344
$(tab_click Direct3D)
sleep ms=400
$(for id in 1400 1403 1408 1410 1412 1414 1416 1418 1420 1422 1424 1426 1428 1430 1432 1434 1436 1438 1440 1442; do echo "text id=$id"; done)
items id=1406
enabled id=1406
enabled id=1401
screenshot file=$work/page$s-tab.bmp
$details
use win=main
click id=1
wait-exit expect=0" "$@"
}
SHOT_PREFIX=d3d
run_all ""
run_all "-no12" "WINEDLLOVERRIDES=mscoree,mshtml=;d3d12="
run_all "-nodxgi" "WINEDLLOVERRIDES=mscoree,mshtml=;dxgi="

python3 - "$work" <<'PY'
import json, re, sys
import xml.etree.ElementTree as ET

work = sys.argv[1]
faults = []
def check(what, got, expected):
    if got != expected:
        faults.append(f"{what}: got {got!r}, expected {expected!r}")

oracle = json.load(open(f"{work}/oracle.json"))["adapters"]
if not oracle:
    sys.exit("FAIL: d3d_oracle.exe found no adapter")

def level(v):
    return f"{v >> 12}_{(v >> 8) & 0xF}"
def model(v):
    return f"{v >> 4}.{v & 0xF}"
def tier(v):
    return "not supported" if v == 0 else f"Tier {v}"
def rt_tier(v):
    return "not supported" if v == 0 else f"Tier {v // 10}.{v % 10}"
def hexid(v):
    return f"0x{v:04X}"
def luid(a):
    return f"0x{a['luid_high'] & 0xFFFFFFFF:08X}:0x{a['luid_low']:08X}"
def summary(a):
    if a["d3d12"]:
        return f"{level(a['d3d12']['level'])}, shader model {model(a['d3d12']['shader_model'])}"
    if a["d3d11"]:
        return f"{level(a['d3d11']['level'])} (Direct3D 11)"
    return "No Direct3D support"
def short(a):
    if a["d3d12"]:
        return f"{level(a['d3d12']['level'])}, SM {model(a['d3d12']['shader_model'])}"
    return f"{level(a['d3d11']['level'])} (D3D11)" if a["d3d11"] else "No support"
def lines(a):
    # What the details window and the report say of an adapter, as the oracle sees it.
    out = [f"\tDescription: {a['description']}", f"\tVendor ID: {hexid(a['vendor'])}",
           f"\tDevice ID: {hexid(a['device'])}", f"\tLUID: {luid(a)}",
           f"\tDedicated video memory: {a['video_memory'] >> 20} MB",
           f"\tShared system memory: {a['shared_memory'] >> 20} MB",
           f"\tSoftware adapter: {'yes' if a['software'] else 'no'}"]
    if a["d3d11"]:
        out += [f"\tFeature level: {level(a['d3d11']['level'])}",
                f"\tDriver concurrent creates: {'yes' if a['d3d11']['concurrent_creates'] else 'no'}",
                f"\tDriver command lists: {'yes' if a['d3d11']['command_lists'] else 'no'}"]
    if a["d3d12"]:
        d = a["d3d12"]
        out += [f"\tFeature level: {level(d['level'])}", f"\tShader model: {model(d['shader_model'])}",
                f"\tResource binding: {tier(d['binding_tier'])}", f"\tResource heap: {tier(d['heap_tier'])}",
                f"\tTiled resources: {tier(d['tiled_tier'])}",
                f"\tConservative rasterization: {tier(d['conservative_tier'])}",
                f"\tRay tracing: {rt_tier(d['raytracing_tier'])}"]
    return out

def check_json(suffix, oracle, d3d11, d3d12):
    doc = json.load(open(f"{work}/pelicor{suffix}.json"))["direct3d"]
    check(f"pelicor{suffix} available", doc["available"], bool(oracle))
    check(f"pelicor{suffix} adapters", len(doc["adapters"]), len(oracle))
    check(f"pelicor{suffix} summary", doc["summary"], summary(oracle[0]) if oracle else "No Direct3D support")
    for i, (p, o) in enumerate(zip(doc["adapters"], oracle)):
        w = f"pelicor{suffix} adapter {i}"
        for key, expected in [("description", o["description"]), ("vendor_id", hexid(o["vendor"])),
                              ("device_id", hexid(o["device"])), ("revision", o["revision"]),
                              ("luid", luid(o)), ("dedicated_video_memory", o["video_memory"]),
                              ("shared_system_memory", o["shared_memory"]), ("software", bool(o["software"]))]:
            check(f"{w} {key}", p[key], expected)
        check(f"{w} d3d11 available", p["d3d11"]["available"], d3d11)
        if d3d11:
            check(f"{w} d3d11 level", p["d3d11"]["feature_level"], level(o["d3d11"]["level"]))
            check(f"{w} d3d11 concurrent creates", p["d3d11"]["concurrent_creates"],
                  bool(o["d3d11"]["concurrent_creates"]))
            check(f"{w} d3d11 doubles", p["d3d11"]["double_precision"], bool(o["d3d11"]["doubles"]))
        check(f"{w} d3d12 available", p["d3d12"]["available"], d3d12)
        if d3d12:
            o12 = o["d3d12"]
            for key, expected in [("feature_level", level(o12["level"])), ("shader_model", model(o12["shader_model"])),
                                  ("resource_binding_tier", o12["binding_tier"]),
                                  ("resource_heap_tier", o12["heap_tier"]),
                                  ("tiled_resources_tier", o12["tiled_tier"]),
                                  ("conservative_rasterization_tier", o12["conservative_tier"]),
                                  ("raytracing_tier", o12["raytracing_tier"])]:
                check(f"{w} d3d12 {key}", p["d3d12"][key], expected)

check_json("", oracle, True, True)
no12 = [dict(a, d3d12=None) for a in oracle]
check_json("-no12", no12, True, False)
check_json("-nodxgi", [], False, False)

# ---- the XML export
root = ET.parse(f"{work}/report.xml").getroot()
el = root.findall(".//direct3d")
check("XML direct3d elements", len(el), 1)
xa = el[0].findall("adapter") if el else []
check("XML adapters", len(xa), len(oracle))
for i, (x, o) in enumerate(zip(xa, oracle)):
    check(f"XML adapter {i} description", x.get("description"), o["description"])
    check(f"XML adapter {i} vendor", x.get("vendor_id"), hexid(o["vendor"]))
    check(f"XML adapter {i} device", x.get("device_id"), hexid(o["device"]))
    check(f"XML adapter {i} luid", x.get("luid"), luid(o))
    check(f"XML adapter {i} d3d11 level", x.find("d3d11").get("feature_level"), level(o["d3d11"]["level"]))
    x12 = x.find("d3d12")
    check(f"XML adapter {i} d3d12 level", x12.get("feature_level"), level(o["d3d12"]["level"]))
    check(f"XML adapter {i} shader model", x12.get("shader_model"), model(o["d3d12"]["shader_model"]))
    check(f"XML adapter {i} binding tier", x12.get("resource_binding_tier"), str(o["d3d12"]["binding_tier"]))
    check(f"XML adapter {i} heap tier", x12.get("resource_heap_tier"), str(o["d3d12"]["heap_tier"]))
x12 = ET.parse(f"{work}/report-no12.xml").getroot().findall(".//direct3d/adapter/d3d12")
check("XML without d3d12.dll", [e.get("available") for e in x12], ["0"] * len(oracle))
check("XML without dxgi.dll", ET.parse(f"{work}/report-nodxgi.xml").getroot().findall(".//direct3d"), [])

# ---- the report and the details window: the same lines
def read_items(name, id):
    key = f"items.{id}="
    for l in open(f"{work}/{name}.txt", encoding="utf-8"):
        if l.startswith(key):
            return [x.strip().replace("\\t", "\t") for x in l[len(key):].rstrip("\n").split("~")]
    sys.exit(f"FAIL: {name}: list {id} was not read")
details = read_items("page", 1444)
report = open(f"{work}/report.txt", encoding="latin-1").read().replace("\r\n", "\n").split("\n")
for where, got in [("details", details), ("report", report)]:
    for a in oracle:
        for expected in lines(a):
            if expected not in got and expected.lstrip("\t") not in [g.lstrip("\t") for g in got]:
                faults.append(f"{where}: no line {expected!r}")
if "[ Direct3D Capabilities ]" in open(f"{work}/report-nodxgi.txt", encoding="latin-1").read():
    faults.append("report without dxgi.dll: has a Direct3D section")

# ---- the pages
def page(name):
    out = {}
    for l in open(f"{work}/{name}.txt", encoding="utf-8"):
        m = re.match(r"text\.(\d+)=(.*)$", l.rstrip("\n"))
        if m:
            out[int(m.group(1))] = m.group(2)
    return out
pg = page("page")
a = oracle[0]
check("GPU page Direct3D row", pg.get(1344), short(a))
check("page adapter count", pg.get(1400), f"Number of Direct3D adapters: {len(oracle)}")
check("page runtimes", pg.get(1403), "DXGI, Direct3D 11, Direct3D 12")
check("page description", pg.get(1408), a["description"])
check("page vendor", pg.get(1410), hexid(a["vendor"]))
check("page device", pg.get(1412), hexid(a["device"]))
check("page Direct3D 11", pg.get(1420), level(a["d3d11"]["level"]))
check("page Direct3D 12", pg.get(1422), summary(a))
check("page binding tier", pg.get(1424), tier(a["d3d12"]["binding_tier"]))
check("page heap tier", pg.get(1426), tier(a["d3d12"]["heap_tier"]))
check("page ray tracing", pg.get(1428), rt_tier(a["d3d12"]["raytracing_tier"]))
check("page LUID", pg.get(1440), luid(a))
no12 = page("page-no12")
check("GPU page row without d3d12.dll", no12.get(1344), f"{level(a['d3d11']['level'])} (D3D11)")
check("page without d3d12.dll", no12.get(1422), "No Direct3D 12 device")
check("page runtimes without d3d12.dll", no12.get(1403), "DXGI, Direct3D 11")
nodxgi = page("page-nodxgi")
check("GPU page row without dxgi.dll", nodxgi.get(1344), "No support")
check("page without dxgi.dll", nodxgi.get(1400), "No Direct3D support")
check("page runtimes without dxgi.dll", nodxgi.get(1403), "none")
for name, enabled in [("page", "1"), ("page-nodxgi", "0")]:
    for id in (1401, 1406):
        got = next((l.split("=", 1)[1].strip() for l in open(f"{work}/{name}.txt") if l.startswith(f"enabled.{id}=")), None)
        check(f"{name}: control {id} enabled", got, enabled)

if faults:
    print("\n".join(faults))
    sys.exit("FAIL: %d differences" % len(faults))
print("Direct3D: pelicor, report, XML, page, details and GPU row agree with the oracle on %d adapter(s)" % len(oracle))
PY
