#!/usr/bin/env bash
# The GPU database end to end, in simulation mode: a GeForce RTX 4090 and a
# Radeon RX 7900 XTX (the modern table) show their name, codename and figures
# on the viewer's GPU page, in the full report, in the XML export (read by
# Python's XML parser) and in pelicor --json; a Matrox G200eR2, in neither
# table, is named from the pci.ids beside the programs; the GeForce GTX 480 of
# the classic table shows what it always showed, and nothing new.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
need_files "$BIN/quarvel.exe" "$BIN/pelicor.exe" "$BIN/pci.ids"

MACHINES="nv-rtx4090 amd-rx7900xtx other-matrox-g200er2 nv-gtx480"
for p in $MACHINES; do
    [ -f "$PROFILES/$p.ini" ] || fail "missing profile $p"
    "$ROOT/tools/sim-registry.sh" "$PROFILES/$p.ini" "$BUILD/wineprefix"
    profile=$(winepath_of "$PROFILES/$p.ini")
    echo "$(date +%T) $p"
    (cd "$BIN" && QUARVEL_SIM_PROFILE=$profile $RUN "$BIN/pelicor.exe" --json --no-cpu-speed) > "$work/$p.json" ||
        fail "$p: pelicor --json failed"
    (cd "$BIN" && QUARVEL_SIM_PROFILE=$profile QUARVEL_TEST_SYNC_PROBES=1 \
        QUARVEL_TEST_PAGES_DUMP="$(winepath_of "$work/$p.pages")" timeout 120 $RUN "$BIN/quarvel.exe") \
        > /dev/null 2>&1 || fail "$p: the viewer did not end by itself once its pages were final"
    (cd "$BIN" && QUARVEL_SIM_PROFILE=$profile timeout 120 $RUN "$BIN/quarvel.exe" \
        "/export_report=$(winepath_of "$work/$p.txt")" "/export_xml=$(winepath_of "$work/$p.xml")") \
        > /dev/null 2>&1 || fail "$p: the headless export failed"
done

python3 - "$work" <<'PY'
import json, os, re, sys
import xml.etree.ElementTree as ET
d = sys.argv[1]
faults = []

def fault(text):
    faults.append(text)
    print("FAIL: " + text)

# Expected facts (name, codename, shader units, memory bus width and type, TDP in
# watts) as the makers publish them; None: the machine must not show the field.
MACHINES = {
    "nv-rtx4090": dict(name="NVIDIA GeForce RTX 4090", codename="AD102", shaders=16384, bus=384, mem="GDDR6X",
                       tdp=450, source="modern"),
    "amd-rx7900xtx": dict(name="AMD Radeon RX 7900 XTX", codename="Navi 31", shaders=6144, bus=384, mem="GDDR6",
                          tdp=355, source="modern"),
    # pci.ids: "102b  Matrox Electronics Systems Ltd." / "\t0534  G200eR2"
    "other-matrox-g200er2": dict(name="Matrox Electronics Systems Ltd. G200eR2", codename="n.a.", shaders=0,
                                 bus=None, mem=None, tdp=0, source="pci.ids"),
    "nv-gtx480": dict(name="NVIDIA GeForce GTX 480", codename="GF100", shaders=480, bus=None, mem=None, tdp=250,
                      source="classic"),
}

for machine, want in MACHINES.items():
    where = lambda what: "%s %s" % (machine, what)
    # pelicor --json
    doc = json.load(open(os.path.join(d, machine + ".json"), encoding="utf-8"))
    p = doc["primary_adapter"]
    for key, value in [("name", want["name"]), ("codename", want["codename"]), ("shader_cores", want["shaders"]),
                       ("tdp_watts", want["tdp"]), ("db_source", want["source"]),
                       ("db_memory_type", want["mem"] or ""), ("db_memory_bus_width", want["bus"] or 0)]:
        if p.get(key) != value:
            fault(where("json %s: %r, wanted %r" % (key, p.get(key), value)))
    if want["source"] == "modern" and (not p.get("architecture") or not 2012 <= p.get("launch_year", 0) <= 2026):
        fault(where("json: architecture %r, launch year %r" % (p.get("architecture"), p.get("launch_year"))))
    if want["source"] != "modern" and (p.get("architecture") or p.get("launch_year")):
        fault(where("json: a table row's architecture or year where there is none"))
    if want["source"] == "modern":
        g = doc["gpus"][0] if doc.get("gpus") else {}
        for key, value in [("name", want["name"]), ("codename", want["codename"]), ("cores", want["shaders"]),
                           ("tdp_watts", want["tdp"]), ("memory_type", want["mem"]),
                           ("memory_bus_width", want["bus"])]:
            if g.get(key) != value:
                fault(where("json gpus[0].%s: %r, wanted %r" % (key, g.get(key), value)))

    # the XML export
    root = ET.parse(os.path.join(d, machine + ".xml")).getroot()
    r = root.find(".//graphics_controller/renderer")
    if r is None:
        fault(where("xml: no graphics_controller/renderer"))
    else:
        a = r.attrib
        for key, value in [("model_from_db", want["name"] if want["source"] != "classic" else want["name"]),
                           ("gpu_codename", want["codename"]), ("gpu_unified_sp", str(want["shaders"]))]:
            if a.get(key) != value:
                fault(where("xml %s: %r, wanted %r" % (key, a.get(key), value)))
        if want["tdp"] and a.get("tdp") != str(want["tdp"]):
            fault(where("xml tdp: %r, wanted %r" % (a.get("tdp"), want["tdp"])))
        if want["mem"] and a.get("video_memory_type") != want["mem"]:
            fault(where("xml video_memory_type: %r, wanted %r" % (a.get("video_memory_type"), want["mem"])))
        if want["bus"] and a.get("video_memory_bus_width") != str(want["bus"]):
            fault(where("xml video_memory_bus_width: %r" % a.get("video_memory_bus_width")))
        new = [k for k in ("gpu_architecture", "gpu_launch_year", "gpu_texture_units", "gpu_rops",
                           "video_memory_bus_width") if k in a]
        if want["source"] != "modern" and new:
            fault(where("xml: attributes the classic export never had: %s" % new))
        if want["source"] == "modern" and "gpu_architecture" not in a:
            fault(where("xml: no gpu_architecture"))

    # the full report
    text = open(os.path.join(d, machine + ".txt"), encoding="latin-1").read()
    lines = ["- DB Renderer: " + want["name"], "- GPU Codename: " + want["codename"],
             "- GPU Unified Shader Processors: %d" % want["shaders"]]
    if want["tdp"]:
        lines.append("- TPD (Watts): %d" % want["tdp"])
    if want["mem"]:
        lines += ["- Video Memory Type: " + want["mem"], "- Video Memory Bus Width: %d-bit" % want["bus"]]
    for line in lines:
        if not re.search("^" + re.escape(line) + "\r?$", text, re.M):
            fault(where("report: no line '%s'" % line))
    if want["source"] != "modern" and re.search(r"^- (GPU Architecture|GPU Launch Year|GPU ROPs):", text, re.M):
        fault(where("report: lines the classic report never had"))

    # the GPU page (page 130): renderer, codename, shader units, TDP, memory type
    pages = open(os.path.join(d, machine + ".pages"), encoding="latin-1").read()
    fields = {1001: want["name"], 1005: want["codename"], 1011: str(want["shaders"]) if want["shaders"] else None,
              1036: "%dW" % want["tdp"] if want["tdp"] else "N/A"}
    if want["mem"]:
        fields[1136] = "%s, %d-bit" % (want["mem"], want["bus"])
    for control, value in fields.items():
        if value is None:
            continue
        if not re.search(r"^page 130 %d \w+: %s\r?$" % (control, re.escape(value)), pages, re.M):
            got = re.findall(r"^page 130 %d .*$" % control, pages, re.M)
            fault(where("GPU page control %d: %s, wanted '%s'" % (control, got, value)))

if faults:
    sys.exit("%d fault(s)" % len(faults))
print("ok")
PY
