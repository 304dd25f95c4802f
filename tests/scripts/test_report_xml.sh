#!/usr/bin/env bash
# Every XML document the full-report unit tests produce, parsed natively by
# Python's XML parser: each must be well-formed, declare ISO-8859-1, end with
# the closing gpu_viewer tag with CR LF line ends, and give back the names
# with quotes, ampersands, angle brackets and non-Latin letters exactly as
# their code pages spell them.
#   test_report_xml.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
need_files "$BIN/test_full_report.exe"

QUARVEL_REPORT_XML_DIR=$(winepath_of "$work") $RUN "$BIN/test_full_report.exe" --gtest_brief=1 \
    > "$work/unit.txt" 2>&1 || { cat "$work/unit.txt"; fail "the unit tests failed"; }

python3 - "$work" <<'PY'
import glob
import os
import sys
import xml.dom.minidom
import xml.etree.ElementTree as ET

work = sys.argv[1]
expected_files = ["amd-four-levels", "five-thousand-extensions", "intel", "names-1251", "names-1252",
                  "names-932", "names-western", "no-adapter", "nvidia-sli", "vista", "vulkan-utf8"]
found = sorted(os.path.basename(p)[:-4] for p in glob.glob(os.path.join(work, "*.xml")))
failures = []

def check(cond, what):
    if not cond:
        failures.append(what)

check(found == expected_files, "documents %r, expected %r" % (found, expected_files))

nasty = 'GeForce "GTX" 480 <SLI> & Co\'s'
names = {
    "names-1252": nasty,
    "names-1251": 'Видеокарта "Радуга" & <Ко>',
    "names-932": "グラフィックス ボード",
    "names-western": "Ärger € ‘Treiber’",
}

roots = {}
for name in found:
    raw = open(os.path.join(work, name + ".xml"), "rb").read()
    check(raw.startswith(b'<?xml version="1.0" encoding="ISO-8859-1" standalone="yes"?>\r\n'), name + ": declaration")
    check(raw.endswith(b"\r\n\r\n</gpu_viewer>"), name + ": footer")
    check(raw.count(b"\n") == raw.count(b"\r\n"), name + ": a line not ending in CR LF")
    try:
        root = ET.fromstring(raw)
        xml.dom.minidom.parseString(raw)  # a second parser
    except Exception as e:  # not well-formed
        failures.append("%s: %s" % (name, e))
        continue
    check(root.tag == "gpu_viewer", name + ": root " + root.tag)
    roots[name] = root

def attr(root, path, key):
    e = root.find(path)
    return None if e is None else e.get(key)

r = roots.get("nvidia-sli")
if r is not None:
    check([c.tag for c in r] == ["system", "graphics_controller", "graphics_drivers", "graphics_cards_reviews"],
          "nvidia-sli children %r" % [c.tag for c in r])
    check(attr(r, "system/cpu", "core_speed_mhz") == "2674", "core speed")
    check(attr(r, "system/memory", "megabytes_physical_amount") == "6144", "memory")
    check(attr(r, "graphics_controller/renderer", "sli") == "ON", "sli")
    check(attr(r, "graphics_controller/renderer", "vendor_id") == "4318", "vendor id")
    check(attr(r, "graphics_controller/opengl_caps", "anisotropy") == "16", "anisotropy")
    gc = r.find("graphics_controller")
    check([c.tag for c in gc][:4] == ["renderer", "opengl_caps", "msaa", "msaa"], "graphics_controller children")
    check([li.text for li in gc.find("opengl_extensions")] ==
          ["GL_ARB_multitexture", "GL_NV_gpu_program4", "WGL_EXT_swap_control"], "extensions")
    cuda = gc.find("nvidia_cuda").findall("cuda_device")
    check([d.get("name") for d in cuda] == ["GeForce GTX 480", nasty], "cuda names %r" % [d.get("name") for d in cuda])
    check(cuda[0].get("total_memory_mb") == "1535", "cuda memory")
    cl = gc.find("opencl")
    check(cl.get("num_platforms") == "2", "platforms")
    check([p.get("name") for p in cl.findall("platform")] == ["NVIDIA CUDA", 'Portable <CL> & "friends"'],
          "platform names")
    check(len(cl.findall("device")) == 3, "devices")
    # a device's extension list follows its element
    check([c.tag for c in cl] == ["platform", "device", "extensions", "platform", "device", "extensions", "device"],
          "opencl children %r" % [c.tag for c in cl])
    check([li.text for li in cl.find("extensions")] ==
          ['"cl_khr_byte_addressable_store"', '"cl_nv_device_attribute_query"'], "device extensions")
    check(gc.find("OGL_ThreadControl").get("state") == "Enabled", "thread control")
    check(gc.find("NVIDIA_CPL").get("display_board") == "[GeForce]", "display board")
    check([d.get("url") for d in r.find("graphics_drivers")] ==
          ["http://www.nvidia.com/Download/index.aspx?lang=en-us", "http://www.example.org/drivers?a=1&b=2"], "drivers")
    check([d.get("url") for d in r.find("graphics_cards_reviews")] ==
          ["http://www.example.org/gtx480-1", "http://www.example.org/gtx480-2?x=<1>"], "reviews")

r = roots.get("vulkan-utf8")
if r is not None:
    vk = r.find(".//vulkan")
    device = vk.find("device") if vk is not None else None
    check(device is not None and device.get("name") == "Fake\u2122 GPU", "vulkan device name")
    check(device is not None and device.get("driver_info") == "Caf\u00e9", "vulkan driver info")
    check(vk is not None and vk.find("layers/layer").get("description") == "checks \u2014 all",
          "vulkan layer description")

r = roots.get("no-adapter")
if r is not None:
    check([c.tag for c in r] == ["system", "renderer"], "no-adapter children %r" % [c.tag for c in r])
    check(r.find("graphics_controller") is None, "no-adapter has a graphics_controller")
    check(attr(r, "renderer", "model") == "GDI Generic", "no-adapter renderer")

r = roots.get("vista")
if r is not None:
    check(r.find("graphics_controller/OGL_ThreadControl") is None, "vista thread control")
    check(r.find("graphics_controller/NVIDIA_CPL") is None, "vista control panel")

r = roots.get("five-thousand-extensions")
if r is not None:
    lis = r.findall("graphics_controller/opengl_extensions/li")
    check(len(lis) == 5000, "extensions %d" % len(lis))
    check(r[-1].tag == "graphics_cards_reviews", "the big document's last element")

for name, text in names.items():
    r = roots.get(name)
    if r is None:
        continue
    gc = r.find("graphics_controller")
    got = {
        "model_from_drivers": gc.find("renderer").get("model_from_drivers"),
        "drivers": gc.find("renderer").get("drivers"),
        "sli_rendering_mode": gc.find("NVIDIA_CPL").get("sli_rendering_mode"),
        "extension": gc.find("opengl_extensions")[-1].text,
        "cuda": gc.find("nvidia_cuda/cuda_device").get("name"),
        "platform vendor": gc.find("opencl/platform").get("vendor"),
        "CL_DEVICE_NAME": gc.find("opencl/device").get("CL_DEVICE_NAME"),
        "cl extension": gc.find("opencl/extensions")[-1].text,
        "driver url": r.find("graphics_drivers")[-1].get("url"),
    }
    for key, value in got.items():
        quoted = '"%s"' % text
        want = quoted if key == "cl extension" else text
        check(value == want, "%s %s: %r, expected %r" % (name, key, value, want))

for f in failures:
    print("FAIL:", f)
if failures:
    sys.exit(1)
print("PASS: %d documents well-formed" % len(roots))
PY
