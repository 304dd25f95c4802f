#!/usr/bin/env bash
# Vulkan under Wine against native vulkaninfo on the same machine (both
# pinned to Mesa's lavapipe through VK_ICD_FILENAMES, so other drivers of the
# host neither add devices nor change their order):
#   - pelicor.exe --json, the headless report and XML export, the "Vulkan"
#     tab, its "Details..." window and the adapter page's Vulkan row agree
#     with vulkaninfo on the device's name, type, API and driver versions,
#     vendor and device IDs, the listed limits, every core feature by name
#     and value (each once, in the structure's order), the heap sizes, the
#     queue families and the full device extension list (Wine's layer leaves
#     out the host-only extensions named below: nothing else may be missing);
#   - with vulkan-1.dll hidden from the programs (a DLL override that
#     disables it): the page's texts for missing support, exit codes 0, and
#     the report and XML otherwise unchanged.
# Screenshots of the tab stay in <build>/screenshots/vulkan-page*-tab.png.
#   test_vulkan_e2e.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"

LAVAPIPE=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
command -v vulkaninfo > /dev/null || fail "vulkaninfo is missing (tools/setup.sh installs vulkan-tools)"
need_files "$LAVAPIPE" "$BIN/quarvel.exe" "$BIN/pelicor.exe" "$DRIVER"
export VK_ICD_FILENAMES=$LAVAPIPE
export XDG_RUNTIME_DIR=$work

# ---------------------------------------------------------------- the oracle
mkdir "$work/oracle"
(cd "$work/oracle" && vulkaninfo --json > /dev/null 2>&1) || fail "vulkaninfo --json failed"
oracle_json=$(ls "$work"/oracle/*.json 2> /dev/null | head -1)
[ -n "$oracle_json" ] || fail "vulkaninfo wrote no device profile"
vulkaninfo > "$work/oracle.txt" 2> /dev/null || fail "vulkaninfo failed"
vulkaninfo --summary > "$work/summary.txt" 2> /dev/null || fail "vulkaninfo --summary failed"

# ---------------------------------------------------------------- the runs
HIDDEN="WINEDLLOVERRIDES=mscoree,mshtml=;vulkan-1="
# run_all SUFFIX [VAR=VALUE...]: pelicor's JSON, the headless report and XML,
# and the page read by the driver, with the given environment.
run_all() {
    local s=$1
    shift
    export_facts "$s" "$@"
    local details=""
    [ -n "$s" ] || details='click id=1301
wait-dialog as=details title="Quarvel - Vulkan Information"
items id=1340 sep=~
select id=1340 index=0
sleep ms=300
enabled id=1355 key=jump_heading
select id=1340 index=3
sleep ms=300
enabled id=1355 key=jump_extension
click id=1
wait-gone'
    drive "page$s" "start exe=$BIN/quarvel.exe cwd=$BIN
wait-window as=main title-contains=Brindlo timeout=60000
$FACTS_FINAL
sleep ms=800
text id=1342
$(tab_click Vulkan)
sleep ms=400
$(for id in 1300 1303 1308 1310 1312 1314 1316 1318 1320 1322 1324 1326 1328 1330 1332 1334 1336; do echo "text id=$id"; done)
items id=1306
enabled id=1306
enabled id=1301
screenshot file=$work/page$s-tab.bmp
$details
use win=main
click id=1
wait-exit expect=0" "$@"
}
SHOT_PREFIX=vulkan
run_all ""
run_all "-hidden" "$HIDDEN"

# ---------------------------------------------------------------- the checks
python3 - "$work" "$oracle_json" <<'EOF'
import json, re, sys
import xml.etree.ElementTree as ET

work, oracle_path = sys.argv[1], sys.argv[2]
faults = []
def check(what, got, expected):
    if got != expected:
        faults.append(f"{what}: got {got!r}, expected {expected!r}")

# vulkaninfo: the device profile, its text output (heaps) and its summary
# (the decoded driver version and the IDs as it prints them).
dev = json.load(open(oracle_path))["capabilities"]["device"]
props = dev["properties"]["VkPhysicalDeviceProperties"]
driver_props = dev["properties"].get("VkPhysicalDeviceDriverProperties", {})
limits = props["limits"]
text = open(f"{work}/oracle.txt", encoding="utf-8", errors="replace").read()
summary = open(f"{work}/summary.txt", encoding="utf-8", errors="replace").read()
def summary_value(key):
    m = re.search(rf"^\s*{key}\s*=\s*(.*)$", summary, re.M)
    if not m:
        sys.exit(f"FAIL: vulkaninfo --summary has no {key}")
    return m.group(1).strip()

def api(v):
    return f"{(v >> 22) & 0x7F}.{(v >> 12) & 0x3FF}.{v & 0xFFF}"
TYPES = {"VK_PHYSICAL_DEVICE_TYPE_OTHER": "Other", "VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU": "Integrated GPU",
         "VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU": "Discrete GPU", "VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU": "Virtual GPU",
         "VK_PHYSICAL_DEVICE_TYPE_CPU": "CPU"}
name = props["deviceName"]
type_name = props["deviceType"]
api_version = api(props["apiVersion"])
driver_version = summary_value("driverVersion")
vendor_id = summary_value("vendorID")
device_id = summary_value("deviceID")
check("summary vendor ID", int(vendor_id, 16), props["vendorID"])

heap_block = text[text.index("memoryHeaps: count"):text.index("memoryTypes: count")]
heaps = [(int(re.search(r"size\s*=\s*(\d+)", chunk).group(1)), "MEMORY_HEAP_DEVICE_LOCAL_BIT" in chunk)
         for chunk in heap_block.split("memoryHeaps[")[1:]]
if not heaps:
    sys.exit("FAIL: no memory heap in vulkaninfo's text output")
# VK_QUEUE_<NAME>_BIT[_VENDOR] -> NAME
queues = [(q["VkQueueFamilyProperties"]["queueCount"],
           " | ".join(re.sub(r"^VK_QUEUE_|_BIT(_[A-Z]+)?$", "", f) for f in q["VkQueueFamilyProperties"]["queueFlags"]))
          for q in dev["queueFamiliesProperties"]]
# The core features (VkPhysicalDeviceFeatures) in the structure's order.
oracle_features = list(dev["features"]["VkPhysicalDeviceFeatures"].items())
if len(oracle_features) < 55:
    sys.exit(f"FAIL: vulkaninfo lists {len(oracle_features)} core features")
def check_features(where, got):
    # got: (name, bool) pairs as written, duplicates included
    names = [n for n, _ in got]
    dups = sorted({n for n in names if names.count(n) > 1})
    if dups:
        faults.append(f"{where}: features listed more than once: {dups}")
    missing = [n for n, _ in oracle_features if n not in names]
    if missing:
        faults.append(f"{where}: features missing: {missing}")
    extra = [n for n in names if n not in dict(oracle_features)]
    if extra:
        faults.append(f"{where}: features vulkaninfo does not know: {extra}")
    check(f"{where} features", got, oracle_features)

# Wine's Vulkan layer does not pass these POSIX-only extensions on to Windows
# programs; every other extension of the device must be listed.
HOST_ONLY = {"VK_KHR_external_memory_fd", "VK_KHR_external_semaphore_fd", "VK_KHR_external_fence_fd",
             "VK_EXT_external_memory_dma_buf", "VK_EXT_image_drm_format_modifier", "VK_EXT_physical_device_drm",
             "VK_EXT_queue_family_foreign"}
oracle_ext = dev["extensions"]
def check_extensions(where, got):
    missing = set(oracle_ext) - set(got)
    if missing - HOST_ONLY:
        faults.append(f"{where}: missing extensions {sorted(missing - HOST_ONLY)}")
    if set(got) - set(oracle_ext):
        faults.append(f"{where}: extensions vulkaninfo does not list {sorted(set(got) - set(oracle_ext))}")
    for k, v in got.items():
        if k in oracle_ext and oracle_ext[k] != v:
            faults.append(f"{where}: {k} version {v}, expected {oracle_ext[k]}")
expected_ext_count = len(set(oracle_ext) - HOST_ONLY)

def sample_counts(flags):
    return [int(re.search(r"(\d+)", f).group(1)) for f in flags]
def limit_text(key, v):
    if isinstance(v, list) and v and isinstance(v[0], str):
        return ", ".join(str(n) for n in sample_counts(v))
    if isinstance(v, list):
        return " x ".join(str(x) for x in v)
    if isinstance(v, float):
        return f"{v:g}"
    return str(v)
LISTED = ["maxImageDimension1D", "maxImageDimension2D", "maxImageDimension3D", "maxImageDimensionCube",
          "maxComputeWorkGroupCount", "maxComputeWorkGroupInvocations", "maxComputeWorkGroupSize",
          "maxComputeSharedMemorySize", "maxPushConstantsSize", "maxBoundDescriptorSets", "maxViewports",
          "maxViewportDimensions", "framebufferColorSampleCounts", "sampledImageColorSampleCounts"]

# ---- pelicor --json (objects kept as pairs, so that a key written twice shows)
def pairs(items):
    out = dict(items)
    out["__pairs__"] = items
    return out
p = json.load(open(f"{work}/pelicor.json", encoding="utf-8"), object_pairs_hook=pairs)["vulkan"]
check("pelicor available", p["available"], True)
check("pelicor device count", len(p["devices"]), 1)
d = p["devices"][0]
for key, expected in [("name", name), ("type", type_name), ("api_version", api_version),
                      ("driver_version", driver_version), ("vendor_id", vendor_id), ("device_id", device_id),
                      ("driver_version_raw", props["driverVersion"])]:
    check(f"pelicor {key}", d[key], expected)
if driver_props:
    check("pelicor driver_name", d.get("driver_name"), driver_props["driverName"])
    check("pelicor driver_info", d.get("driver_info"), driver_props["driverInfo"])
for key in LISTED:
    if key not in d["limits"]:
        faults.append(f"pelicor: limit {key} missing")
for key, v in d["limits"].items():
    if key == "__pairs__":
        continue
    if key not in limits:
        faults.append(f"pelicor: limit {key} unknown to vulkaninfo")
        continue
    o = limits[key]
    check(f"pelicor {key}", v, sample_counts(o) if isinstance(o, list) and o and isinstance(o[0], str) else o)
check_features("pelicor", d["features"]["__pairs__"])
check("pelicor heaps", [(h["size"], h["device_local"]) for h in d["memory_heaps"]], heaps)
check("pelicor queues", [(q["count"], q["flags"]) for q in d["queue_families"]], queues)
check_extensions("pelicor", {e["name"]: e["version"] for e in d["extensions"]})

# ---- the XML export
root = ET.parse(f"{work}/report.xml").getroot()
vk = root.findall(".//vulkan")
check("XML vulkan elements", len(vk), 1)
xd = vk[0].findall("device")
check("XML devices", len(xd), 1)
a = xd[0].attrib
for key, expected in [("name", name), ("type", TYPES[type_name]), ("api_version", api_version),
                      ("driver_version", driver_version), ("vendor_id", vendor_id), ("device_id", device_id)]:
    check(f"XML {key}", a.get(key), expected)
xl = xd[0].find("limits").attrib
for key in LISTED:
    check(f"XML {key}", xl.get(key), limit_text(key, limits[key]))
# A feature written twice would make the document ill-formed (a repeated
# attribute) and fail the parse above.
check_features("XML", [(k, {"1": True, "0": False}.get(v, v)) for k, v in xd[0].find("features").attrib.items()])
check("XML heaps", [(int(h.get("size_bytes")), h.get("device_local") == "yes") for h in xd[0].findall("memory_heap")], heaps)
check("XML queues", [(int(q.get("count")), q.get("flags")) for q in xd[0].findall("queue_family")], queues)
check_extensions("XML", {li.text: int(li.get("version")) for li in xd[0].find("extensions").findall("li")})

# ---- the details window and the report: the same lines
items = next((l[len("items.1340="):] for l in open(f"{work}/page.txt") if l.startswith("items.1340=")), None)
if items is None:
    sys.exit("FAIL: the details window's list was not read")
lines = [x.strip().replace("\\t", "\t") for x in items.split("~")]
report = open(f"{work}/report.txt", encoding="latin-1").read().replace("\r\n", "\n").split("\n")
for where, got in [("details", lines), ("report", report)]:
    for expected in [f"\tName: {name}", f"\tType: {TYPES[type_name]}", f"\tAPI version: {api_version}",
                     f"\tDriver version: {driver_version}", f"\tDevice ID: {device_id}"]:
        if expected not in got:
            faults.append(f"{where}: no line {expected!r}")
    for key in LISTED:
        if f"\t{key}: {limit_text(key, limits[key])}" not in got:
            faults.append(f"{where}: no line for {key} = {limit_text(key, limits[key])}")
    fat = next((i for i, l in enumerate(got) if l.startswith("[Features: ")), None)
    if fat is None:
        faults.append(f"{where}: no feature list")
    else:
        count_line = f"[Features: {sum(1 for _, v in oracle_features if v)} of {len(oracle_features)}]"
        check(f"{where} feature count line", got[fat], count_line)
        listed_features = []
        for l in got[fat + 1:]:
            m = re.fullmatch(r"\t(\w+): (yes|no)", l)
            if not m:
                break
            listed_features.append((m.group(1), m.group(2) == "yes"))
        check_features(where, listed_features)
    at = next((i for i, l in enumerate(got) if l.startswith("[Device extensions: ")), None)
    if at is None:
        faults.append(f"{where}: no device extension list")
        continue
    check(f"{where} extension count line", got[at], f"[Device extensions: {expected_ext_count}]")
    listed = {}
    for l in got[at + 1:at + 1 + expected_ext_count]:
        m = re.fullmatch(r"\t(\S+) \(version (\d+)\)", l)
        if m:
            listed[m.group(1)] = int(m.group(2))
    check_extensions(where, listed)

# ---- the details window's jump button: disabled on a heading, enabled on an
# extension line (the first instance extension: every one the registry
# publishes has a reference page)
jumps = dict(l.rstrip("\n").split("=", 1) for l in open(f"{work}/page.txt") if l.startswith("jump_"))
check("jump on the heading line", jumps.get("jump_heading"), "0")
if len(lines) > 3 and re.fullmatch(r"\t(VK_\w+) \(version \d+\)", lines[3]):
    check(f"jump on {lines[3].strip()!r}", jumps.get("jump_extension"), "1")
else:
    faults.append(f"details line 4 is no instance extension: {lines[3] if len(lines) > 3 else None!r}")

# ---- the page and the adapter row
page = dict(l.rstrip("\n").split("=", 1) for l in open(f"{work}/page.txt") if "=" in l)
mb = lambda n: n >> 20
local = sum(s for s, is_local in heaps if is_local)
other = sum(s for s, is_local in heaps if not is_local)
parts = ([f"{mb(local)} MB local"] if local else []) + ([f"{mb(other)} MB other"] if other else [])
heaps_text = f"{len(heaps)} {'heap' if len(heaps) == 1 else 'heaps'}" + (": " + ", ".join(parts) if parts else "")
total = sum(n for n, _ in queues)
graphics = sum(n for n, f in queues if "GRAPHICS" in f.split(" | "))
compute = sum(n for n, f in queues if "COMPUTE" in f.split(" | "))
queues_text = (f"{len(queues)} {'family' if len(queues) == 1 else 'families'}, {total} "
               f"{'queue' if total == 1 else 'queues'} ({graphics} graphics, {compute} compute)")
for key, expected in [
        ("text.1300", "Number of Vulkan devices: 1"), ("text.1308", name), ("text.1310", TYPES[type_name]),
        ("text.1312", api_version), ("text.1314", driver_version), ("text.1320", device_id),
        ("text.1322", heaps_text), ("text.1324", queues_text),
        ("text.1326", str(expected_ext_count)),
        ("text.1330", f"{limits['maxImageDimension2D']} / {limits['maxImageDimension3D']}"),
        ("text.1332", limit_text("", limits["maxComputeWorkGroupCount"])),
        ("text.1334", f"{limit_text('', limits['maxComputeWorkGroupSize'])} ({limits['maxComputeWorkGroupInvocations']} invocations)"),
        ("text.1336", f"{limits['maxComputeSharedMemorySize'] // 1024} KB"),
        ("text.1342", f"{api_version} - {name}"), ("items.1306", f"1: {name}"),
        ("enabled.1306", "1"), ("enabled.1301", "1")]:
    check(f"page {key}", page.get(key), expected)
if not page.get("text.1318", "").startswith(vendor_id):
    faults.append(f"page vendor {page.get('text.1318')!r} does not start with {vendor_id}")

# ---- without vulkan-1.dll
ph = json.load(open(f"{work}/pelicor-hidden.json"))["vulkan"]
check("hidden: pelicor available", ph["available"], False)
check("hidden: pelicor devices", ph["devices"], [])
hidden = dict(l.rstrip("\n").split("=", 1) for l in open(f"{work}/page-hidden.txt") if "=" in l)
for key, expected in [("text.1300", "No Vulkan support"), ("text.1342", "No Vulkan support"), ("text.1308", ""),
                      ("items.1306", ""), ("enabled.1306", "0"), ("enabled.1301", "0")]:
    check(f"hidden: page {key}", hidden.get(key), expected)
# The XML and the report lose the Vulkan section and nothing else.
def paths(element, prefix=""):
    out = []
    for child in element:
        # Direct3D 12 runs on Vulkan under Wine: it goes with vulkan-1.dll.
        if child.tag in ("vulkan", "direct3d"):
            continue
        p = f"{prefix}/{child.tag}"
        out.append((p, tuple(sorted(child.attrib))))
        out.extend(paths(child, p))
    return out
hidden_root = ET.parse(f"{work}/report-hidden.xml").getroot()
check("hidden: XML vulkan elements", len(hidden_root.findall(".//vulkan")), 0)
check("hidden: XML structure", paths(hidden_root), paths(root))
headers = lambda lines: [l for l in lines if l.startswith("====")]
hidden_report = open(f"{work}/report-hidden.txt", encoding="latin-1").read().replace("\r\n", "\n").split("\n")
check("hidden: report sections", headers(hidden_report),
      [h for h in headers(report) if "Vulkan" not in h])

if faults:
    print("\n".join("FAIL: " + f for f in faults))
    sys.exit(1)
print(f"vulkan: {name}, API {api_version}, driver {driver_version}, {expected_ext_count} extensions, "
      f"{len(LISTED)} limits, {len(oracle_features)} features, {len(heaps)} heap(s), {len(queues)} queue famil(ies) "
      "agree with vulkaninfo")
EOF
echo "PASS"
