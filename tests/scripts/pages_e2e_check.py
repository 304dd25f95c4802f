#!/usr/bin/env python3
"""Checks one quarvel.exe run of test_pages_e2e.sh: the adapter page's fields
against the machine's facts, the live fields moving, the compute boxes, the
Tools page against the engine's report (pelicor.exe) and the web-link combo.

usage: pages_e2e_check.py MACHINE DRIVER_OUTPUT PELICOR_REPORT CLINFO_OUTPUT
Prints every failed check and exits 1 when there is one."""
import re
import sys

machine, driver_path, report_path, clinfo_path = sys.argv[1:5]
failures = []


def fail(text):
    failures.append(text)


def driver_lines(path):
    out = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if "=" in line:
                key, value = line.split("=", 1)
                out.setdefault(key, value)
    return out


def controls(text):
    """'ID:Class:"text"; ...' -> {id: text} for edits and named statics/buttons
    (the last page control wins over the main window's equal ids)."""
    fields = {}
    for m in re.finditer(r'(-?\d+):([A-Za-z0-9_]+):"((?:[^"\\]|\\.)*)"', text):
        cid, cls, value = int(m.group(1)), m.group(2), m.group(3)
        if cid in (1135, 1136) and cls == "ComboBox":
            continue  # the main window's demo boxes share these ids
        fields.setdefault(cid, value)
    return fields


def report_facts(path):
    facts = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if ": " in line:
                k, v = line.rstrip("\r\n").split(": ", 1)
                facts[k] = v
            elif line.rstrip("\r\n").endswith(":"):
                facts[line.rstrip("\r\n")[:-1]] = ""
    return facts


def clinfo_first(path, label):
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            s = line.strip()
            if s.startswith(label):
                return s[len(label):].strip()
    return None


d = driver_lines(driver_path)
r = report_facts(report_path)
first = controls(d.get("gpu_first", ""))
later = controls(d.get("gpu_later", ""))
tools = controls(d.get("tools", ""))
DEG = "\u00b0"


def expect(fields, cid, want, where="adapter"):
    got = fields.get(cid)
    if got != want:
        fail(f"{machine}: {where} {cid}: {got!r}, expected {want!r}")


def number(fields, cid, pattern, low, high, where="adapter"):
    got = fields.get(cid, "")
    m = re.fullmatch(pattern, got)
    if not m:
        fail(f"{machine}: {where} {cid}: {got!r} does not have the form {pattern}")
        return None
    values = [float(g) for g in m.groups()]
    if not (low <= values[0] <= high):
        fail(f"{machine}: {where} {cid}: {got!r} outside {low}..{high}")
    return values


# ---- identity: the profile's facts (simulated machines) or the engine's
# report (this machine's own Wine adapter)
NV = {
    1001: "NVIDIA GeForce GTX 480", 1005: "GF100", 1036: "250W", 1011: "480", 1131: "Shader cores",
    1006: "70.00.1A.00.02", 1008: "10DE-06C0", 1009: "NVIDIA (10DE-0758)", 1004: "1536MB",
    1136: "GDDR5, 384-bit", 1003: "8.17.12.6089 (11-24-2010), R260.89 (branch: r260_89)",
}
IDENTITY = {
    "nvidia": {**NV, 1007: "Primary renderer (1 GPU)"},
    "mixed": {**NV, 1007: "Primary renderer - SLI disabled (2 GPUs)"},
    "amd": {
        1007: "Primary renderer - CF disabled (2 adapter(s))", 1001: "ATI Radeon HD 5870", 1005: "Cypress",
        1036: "188W", 1011: "1600", 1006: "113-C00801-100", 1008: "1002-6898", 1009: "AMD (1002-0B00)",
        1004: "1024MB", 1136: "", 1003: "8.791.0.0 - Catalyst 10.12 (12-3-2010) - GL:atioglxx.dll",
    },
}
if machine in IDENTITY:
    for cid, want in IDENTITY[machine].items():
        expect(first, cid, want)
else:
    # Wine's adapter: vendor 0000, no sensors, names from the engine
    expect(first, 1007, "Primary renderer")
    expect(first, 1001, r.get("primary_adapter.name"))
    expect(first, 1005, r.get("primary_adapter.codename"))
    expect(first, 1008, "%04X-%04X" % (int(r["primary_adapter.vendor_id"], 16), int(r["primary_adapter.device_id"], 16)))
    expect(first, 1009, "%04X-%04X" % (int(r["primary_adapter.sub_vendor_id"], 16), int(r["primary_adapter.sub_device_id"], 16)))
    expect(first, 1003, r.get("primary_adapter.driver_description"))
    tdp = int(r.get("primary_adapter.tdp_watts", "0"))
    expect(first, 1036, f"{tdp}W" if tdp else "N/A")
    expect(first, 1015, "not available :(")
    for cid in (1137, 1138, 1139, 1129):
        expect(first, cid, "N/A")
    for cid in (1013, 1014, 1016):
        expect(first, cid, "N/A")
    expect(first, 1012, "")  # the fan read fails: the field stays as the page was made

# ---- the OpenGL summary against the engine's report
glsl = float(r.get("opengl.glsl_version", "0").split()[0] or 0)
expect(first, 1035, "Ver: %s.%s (GLSL: %.2f) - Extensions: %s (GL=%s, WGL=%s)" % (
    r.get("opengl.version_major"), r.get("opengl.version_minor"), glsl, r.get("opengl.extension_count"),
    r.get("opengl.gl_extension_count"), r.get("opengl.wgl_extension_count")))

# ---- OpenCL: this machine's runtime (Wine passes it to the host's), against clinfo
cl_version = clinfo_first(clinfo_path, "Platform Version")
cl_units = clinfo_first(clinfo_path, "Max compute units")
cl_clock = clinfo_first(clinfo_path, "Max clock frequency")
cl_type = clinfo_first(clinfo_path, "Device Type")
if cl_version and cl_units and cl_clock and cl_type == "CPU":
    mhz = re.match(r"(\d+)", cl_clock).group(1)
    expect(first, 1038, f"{cl_version} - CU: {cl_units} @ {mhz}MHz (CPU)")
    expect(first, 1151, "OpenCL(CPU)")
    if d.get("checked.1151") != "1":
        fail(f"{machine}: OpenCL box not checked")
    if not first.get(1039, "0").isdigit() or int(first.get(1039, "0")) < 1:
        fail(f"{machine}: OpenCL device count {first.get(1039)!r}")
else:
    expect(first, 1038, "No OpenCL support  :(")
    expect(first, 1039, "0")
    expect(first, 1151, "OpenCL")

# ---- CUDA and PhysX: the NVIDIA machine carries the simulated CUDA runtime
# (GTX 480: compute capability 2.0, 15 multiprocessors, 1401000 kHz) and a
# PhysX runtime with hardware version 1; the mixed machine's PhysX SDK
# answers null; the others have neither.
if machine == "nvidia":
    expect(first, 1040, "Compute Capability:2.0 - CUDA SM: 15 @ 1401MHz")
    want_cuda, want_physx = "1", "1"
else:
    expect(first, 1040, "No CUDA support")
    want_cuda, want_physx = "0", "0"
physx_version = int(r.get("system.physx_version", "0"))
expect(first, 1153, f"PhysX({physx_version})" if physx_version > 0 else "PhysX(n.a.)")
for box, want in ((1152, want_cuda), (1153, want_physx)):
    if d.get(f"checked.{box}") != want:
        fail(f"{machine}: box {box} checked {d.get(f'checked.{box}')!r}, expected {want}")
    if d.get(f"clicked.{box}") != want:
        fail(f"{machine}: box {box} after a click: {d.get(f'clicked.{box}')!r}, expected {want} (facts, not choices)")

# ---- live values
if machine in ("nvidia", "mixed"):
    # GTX 480 profile: pstate0 701 ~ 25 MHz, 1848 MHz, 1401 ~ 50 MHz, 962 mV;
    # fan 55 ~ 15 %, 2400 ~ 400 RPM; load 60 ~ 35 %, memory controller 35 ~ 20 %
    for fields in (first, later):
        number(fields, 1137, r"(\d+\.\d)MHz", 676, 726)
        expect(fields, 1138, "1848.0MHz")
        number(fields, 1139, r"(\d+\.\d)MHz", 1351, 1451)
        expect(fields, 1129, "0.962V")
        number(fields, 1012, r"(\d+)% / (\d+)RPM", 40, 70)
        number(fields, 1013, r"(\d+\.\d)%", 25, 95)
        number(fields, 1016, r"(\d+\.\d)%", 15, 55)
        number(fields, 1014, r"(\d+\.\d)%", 0, 100)
        t = number(fields, 1015, r"(-?\d+\.\d)" + DEG + r"C / (-?\d+\.\d)" + DEG + "F", 62, 82)
        if t and abs(t[0] * 1.8 + 32 - t[1]) > 0.15:
            fail(f"{machine}: {t[0]} C is not {t[1]} F")
    live = [1012, 1013, 1014, 1016, 1137, 1139, 1015]
    changed = [cid for cid in live if first.get(cid) != later.get(cid)]
    if len(changed) < 2:
        fail(f"{machine}: live fields did not move: {[(c, first.get(c), later.get(c)) for c in live]}")
elif machine == "amd":
    # GPU 0 is the CrossFire partner on bus 2: levels up to 850 / 1200 MHz, 1.163 V
    for fields in (first, later):
        expect(fields, 1137, "850.0MHz")
        expect(fields, 1138, "1200.0MHz")
        expect(fields, 1129, "1.163V")
        expect(fields, 1139, "")
        for cid in (1013, 1014, 1016):
            expect(fields, cid, "N/A")
        number(fields, 1012, r"(\d+)% / (\d+)RPM", 30, 30)
        t = number(fields, 1015, r"(-?\d+\.\d)" + DEG + r"C / (-?\d+\.\d)" + DEG + "F", 50, 70)
        if t and abs(t[0] * 1.8 + 32 - t[1]) > 0.15:
            fail(f"{machine}: {t[0]} C is not {t[1]} F")
else:
    for cid in (1137, 1138, 1139, 1129):
        expect(later, cid, "N/A")

# ---- Tools page against the engine's report
expect(tools, 1026, r.get("system.cpu_name"), "tools")
expect(tools, 1029, r.get("system.os"), "tools")
expect(tools, 1030, "%d MB" % (int(r.get("system.physical_memory_bytes", "0")) >> 20), "tools")
expect(tools, 1025, "%sx%s @ %sHz - %sbpp" % (r.get("system.display_mode.width"), r.get("system.display_mode.height"),
                                             r.get("system.display_mode.refresh_hz"),
                                             r.get("system.display_mode.bits_per_pixel")), "tools")
expect(tools, 1141, "Anonymous", "tools")
expect(tools, 1140, "", "tools")
expect(tools, 1142, "Visit Users GPU DB @ www.halvern-works.example", "tools")
TITLES = {"nvidia": "NVIDIA graphics cards news and reviews:", "mixed": "NVIDIA graphics cards news and reviews:",
          "amd": "AMD/ATI graphics cards news and reviews:", "wine": "Graphics cards news and reviews:"}
expect(tools, 1078, TITLES[machine], "tools")
items = d.get("links", "").split(" | ")
MODELS = {"nvidia": "GeForce GTX 480", "mixed": "GeForce GTX 480", "amd": "Radeon HD 5870"}
if machine in MODELS:
    # the one key of the card ("GTX 480", "5870"): its rows, each "model @ site"
    if len(items) < 2 or not all(i.startswith(MODELS[machine] + " @ ") for i in items):
        fail(f"{machine}: web links {items}")
else:
    if len(items) != 1 or " @ " not in items[0]:
        fail(f"{machine}: web links {items} (one always-matching link)")
if tools.get(1068) != items[0]:
    fail(f"{machine}: combo shows {tools.get(1068)!r}, not its first item")

# ---- Active 3D Apps
APPS = {
    "nvidia": "Current active 3D applications:\\n\\r-quarvel.exe (PID: 3412)\\n\\r-fur_bench.exe (PID: 5120)"
              "\\n\\r\\n\\rReal time monitoring available in Orvane!",
    "wine": "No 3D application detected.\\n\\r\\n\\rReal time monitoring available in Orvane!",
}
if machine in APPS and d.get("apps") != APPS[machine]:
    fail(f"{machine}: Active 3D Apps: {d.get('apps')!r}")
if machine == "mixed":
    # 60 application lines of 115 characters each: the text (at most 4095
    # characters) ends after the last whole line that fits, then the closing
    # line
    text = d.get("apps", "").replace("\\n", "\n").replace("\\r", "\r")
    heading = "Current active 3D applications:"
    closing = "\n\r\n\rReal time monitoring available in Orvane!"
    lines = ["\n\r-app%02d_%s.exe (PID: %d)" % (i, "x" * 90, 9000 + i) for i in range(60)]
    whole = heading
    for line in lines:
        if len(whole) + len(line) + len(closing) > 4095:
            break
        whole += line
    whole += closing
    if len(whole) >= len(heading + "".join(lines) + closing):
        fail(f"{machine}: the application list fits; it does not test the cut")
    if text != whole:
        fail(f"{machine}: Active 3D Apps ({len(text)} characters) is not the list cut after its last whole line "
             f"({len(whole)}): ...{text[-160:]!r}")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
