#!/usr/bin/env bash
# The full report end to end under Wine, driven by uidriver.exe, on plain
# Wine and on a simulated NVIDIA GeForce GTX 480 (nv-gtx480; the sim_registry
# fixture wrote its driver keys): the Tools page's "Full XML Export" opens the
# report window, whose caption, sections and text are read; "XML Export"
# saves through the real save dialog (title, filter, initial name, the
# overwrite prompt, cancel) into a folder with a blank in its name; the file
# is parsed natively; reopening shows the same text. Then the headless
# options /export_report= and /export_xml= write the same two documents
# (the CPU speed, measured anew by each run, aside) without any window and
# exit 0. On the NVIDIA machine the driver key's OGL_ThreadControl is set to
# 2 for the run, so the Misc. section says "Disabled". The report window's
# screenshots stay in <build>/screenshots/report-*.png.
#   test_report_e2e.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
out="$work/out dir"  # a blank in the folder's name
mkdir -p "$out"
thread_key=""
on_exit '[ -z "$thread_key" ] || $RUN reg delete "$thread_key" /v OGL_ThreadControl /f >/dev/null 2>&1'
need_files "$BIN/quarvel.exe" "$DRIVER" "$PROFILES/nv-gtx480.ini"
OUT_WIN=$(winepath_of "$out")
NV_PROFILE=$(winepath_of "$PROFILES/nv-gtx480.ini")

# ui_steps NAME ENV: the report from the Tools page, its text, the export
# through the save dialog, the text again after reopening.
ui_steps() {
    local name=$1 env=$2
    cat <<EOF
start exe=$BIN/quarvel.exe cwd=$BIN $env
wait-window as=main title-contains=Quarvel timeout=60000
# the "Tools" tab
$(tab_click Tools)
sleep ms=700
click id=1070
wait-dialog as=report title-contains="Quarvel Full Report - " timeout=30000
title key=report_title
text id=1090 key=report_text
text id=1092 key=export_button
wait-idle
sleep ms=1000
screenshot file=$work/report-$name.bmp
click id=1092
wait-dialog as=save title="Export Info to XML File (*.xml)" timeout=20000
wait-idle
sleep ms=800
text id=1148 key=initial_name
items id=1136 key=filter
keys seq="end shift+home delete"
type text="$OUT_WIN\\$name ui.xml"
wait-idle
sleep ms=600
text id=1148 expect="$OUT_WIN\\$name ui.xml"
click id=1
wait-gone timeout=20000
# again onto the same file: the overwrite prompt, answered Yes
use win=report
click id=1092
wait-dialog as=save2 title="Export Info to XML File (*.xml)" timeout=20000
wait-idle
sleep ms=800
keys seq="end shift+home delete"
type text="$OUT_WIN\\$name ui.xml"
wait-idle
sleep ms=600
text id=1148 expect="$OUT_WIN\\$name ui.xml"
click id=1
wait-dialog as=prompt new=1 timeout=20000
statics key=prompt
click id=6
wait-gone timeout=20000
# a cancelled dialog writes nothing
use win=report
click id=1092
wait-dialog as=save3 title="Export Info to XML File (*.xml)" timeout=20000
wait-idle
sleep ms=800
keys seq="end shift+home delete"
type text="$OUT_WIN\\$name cancelled.xml"
wait-idle
sleep ms=600
text id=1148 expect="$OUT_WIN\\$name cancelled.xml"
click id=2
wait-gone timeout=20000
use win=report
click id=1
wait-gone timeout=20000
# reopened: the same text
use win=main
click id=1070
wait-dialog as=again title-contains="Quarvel Full Report - " timeout=30000
text id=1090 key=report_text_again
close
wait-gone timeout=20000
use win=main
click id=1
wait-exit timeout=30000 expect=0
EOF
}

# run_case NAME ENV_FOR_DRIVER ENV_FOR_HEADLESS...
run_case() {
    local name=$1 env=$2
    drive "$name" "$(ui_steps "$name" "$env")"
    convert "$work/report-$name.bmp" "$SHOTS/report-$name.png"
    # headless, the same documents
    local rc=0
    (cd "$BIN" && env "${@:3}" $RUN "$BIN/quarvel.exe" "/export_report=$OUT_WIN\\$name headless.txt" \
        "/export_xml=$OUT_WIN\\$name headless.xml" > "$work/$name-headless.log" 2>&1) || rc=$?
    [ "$rc" = 0 ] || { cat "$work/$name-headless.log"; fail "$name: headless export exit code $rc"; }
}

# 1. Plain Wine.
run_case plain ""

# 2. The simulated NVIDIA card, OGL_ThreadControl 2 in the primary display's
# driver key (read only by NVIDIA machines).
video0=$($RUN reg query 'HKLM\HARDWARE\DEVICEMAP\VIDEO' /v '\Device\Video0' 2>/dev/null |
    sed -n 's/.*REG_SZ[[:space:]]*\\Registry\\Machine\\\(.*\)\r\{0,1\}$/\1/p' | tr -d '\r')
[ -n "$video0" ] || fail "no \\Device\\Video0 in the Wine registry"
thread_key="HKLM\\$video0"
$RUN reg add "$thread_key" /v OGL_ThreadControl /t REG_DWORD /d 2 /f >/dev/null 2>&1 ||
    fail "could not write OGL_ThreadControl into $thread_key"
run_case nvidia "env=QUARVEL_SIM_PROFILE=$NV_PROFILE" "QUARVEL_SIM_PROFILE=$NV_PROFILE"

# 3. Headless without a working engine, or into a folder that does not
# exist: exit code 1, no file, no message box to block a script.
rc=0
(cd "$BIN" && QUARVEL_TEST_FAIL_ENGINE_INIT=1 timeout 60 $RUN "$BIN/quarvel.exe" "/export_xml=$OUT_WIN\\failed.xml" \
    > "$work/failed.log" 2>&1) || rc=$?
[ "$rc" = 1 ] || fail "headless export without an engine: exit code $rc"
[ ! -e "$out/failed.xml" ] || fail "headless export without an engine wrote a file"
rc=0
(cd "$BIN" && timeout 60 $RUN "$BIN/quarvel.exe" "/export_report=$OUT_WIN\\no such folder\\r.txt" \
    > "$work/nofolder.log" 2>&1) || rc=$?
[ "$rc" = 1 ] || fail "headless export into a missing folder: exit code $rc"

python3 - "$work" "$out" <<'PY'
import os
import re
import sys
import xml.etree.ElementTree as ET

work, out = sys.argv[1:]
failures = []

def check(cond, what):
    if not cond:
        failures.append(what)

def driver_values(path):
    got = {}
    for line in open(path, encoding="utf-8"):
        k, _, v = line.rstrip("\n").partition("=")
        got.setdefault(k, v)
    return got

def unescape(v):
    # the driver's one-line form: \\ \r \n \t \xHH
    return re.sub(r"\\(\\|r|n|t|x[0-9A-Fa-f]{2})",
                  lambda m: {"\\": "\\", "r": "\r", "n": "\n", "t": "\t"}.get(m.group(1)) or chr(int(m.group(1)[1:], 16)),
                  v)

def first_difference(a, b):
    for x, y in zip(a.splitlines(), b.splitlines()):
        if x != y:
            return "%r / %r" % (x, y)
    return "lengths %d / %d" % (len(a), len(b))

def mask_speed(text):
    # What each run measures anew: the CPU speed, and on the simulated card
    # its live clocks and control-panel temperature.
    for pattern, replacement in (
            (r"- CPU Core Speed: \d+ MHz", "- CPU Core Speed: N MHz"),
            (r'core_speed_mhz="\d+"', 'core_speed_mhz="N"'),
            (r"(- Clocks level #\d+: ).*", r"\1..."),
            (r'(clock_(gpu|memory|shader)_level\d+=)"[^"]*"', r'\1"N"'),
            (r"- NVIDIA CPL: Core Temperature: \d+ degrees", "- NVIDIA CPL: Core Temperature: N degrees"),
            (r'core_temperature="\d+"', 'core_temperature="N"'),
            # the live values' readings (their names, units and interfaces stay)
            (r"^(- [^:\r\n]+: )[-0-9.xP]+[^(\r\n]*(\((?:NVAPI|NVML|ADL Overdrive [58N])\))(?=\r?$)", r"\1N \2"),
            (r'(<sensor name="[a-z_]+" value=)"[^"]*"', r'\1"N"')):
        text = re.sub(pattern, replacement, text, flags=re.M)
    return text

HEADINGS = ["===================================[ System / CPU ]",
            "===================================[ Graphics Adapter / GPU ]",
            "===================================[ OpenGL GPU Capabilities ]",
            "===================================[ Misc. ]"]

for name in ("plain", "nvidia"):
    got = driver_values(os.path.join(work, name + ".txt"))
    report = unescape(got.get("report_text", ""))
    check(report != "", name + ": no report text")
    check(unescape(got.get("report_text_again", "")) == report, name + ": reopening shows another text")
    check(got.get("export_button") == "XML Export", name + ": button %r" % got.get("export_button"))
    check(got.get("initial_name") == "quarvel_report.xml", name + ": initial name %r" % got.get("initial_name"))
    check(got.get("filter") == "XML data File (*.xml)", name + ": filter %r" % got.get("filter"))
    check("replace" in got.get("prompt", ""), name + ": overwrite prompt %r" % got.get("prompt"))
    check(not os.path.exists(os.path.join(out, name + " cancelled.xml")), name + ": the cancelled dialog wrote a file")
    lines = report.split("\r\n")
    check(lines[:2] == ["===================================================", "Quarvel v1.11.1"],
          name + ": header %r" % lines[:2])
    for h in HEADINGS:
        check(h in lines, name + ": no " + h)
    renderer = next((l[len("- OpenGL Renderer: "):] for l in lines if l.startswith("- OpenGL Renderer: ")), None)
    check(got.get("report_title") == "Quarvel Full Report - %s" % renderer,
          name + ": caption %r, renderer %r" % (got.get("report_title"), renderer))
    ext = [l for l in lines if l.startswith("    <li>")]
    m = next((re.match(r"- OpenGL Extensions: (\d+) extensions \(GL=(\d+) and WGL=(\d+)\)", l) for l in lines
              if l.startswith("- OpenGL Extensions: ")), None)
    check(m is not None and int(m.group(1)) == len(ext) == int(m.group(2)) + int(m.group(3)) and len(ext) > 0,
          name + ": extension lines %d" % len(ext))

    # the documents of the two runs
    headless_text = open(os.path.join(out, name + " headless.txt"), "rb").read().decode("latin-1")
    check(mask_speed(headless_text) == mask_speed(report), name + ": headless report differs from the window's: " +
          first_difference(mask_speed(report), mask_speed(headless_text)))
    ui_xml = open(os.path.join(out, name + " ui.xml"), "rb").read()
    headless_xml = open(os.path.join(out, name + " headless.xml"), "rb").read()
    a, b = mask_speed(ui_xml.decode("latin-1")), mask_speed(headless_xml.decode("latin-1"))
    check(a == b, name + ": headless XML differs from the exported one: " + first_difference(a, b))
    for what, raw in (("ui", ui_xml), ("headless", headless_xml)):
        check(raw.startswith(b'<?xml version="1.0" encoding="ISO-8859-1" standalone="yes"?>\r\n'),
              "%s %s: declaration" % (name, what))
        check(raw.endswith(b"\r\n\r\n</gpu_viewer>"), "%s %s: footer" % (name, what))
        check(raw.count(b"\n") == raw.count(b"\r\n"), "%s %s: a bare LF" % (name, what))
        try:
            root = ET.fromstring(raw)
        except ET.ParseError as e:
            failures.append("%s %s: not well-formed: %s" % (name, what, e))
            continue
        gc = root.find("graphics_controller")
        check(gc is not None, "%s %s: no graphics_controller" % (name, what))
        if gc is None:
            continue
        r = gc.find("renderer")
        check(r.get("model_from_opengl") == renderer, "%s %s: renderer" % (name, what))
        check(len(gc.findall("opengl_extensions/li")) == len(ext), "%s %s: extensions" % (name, what))
        check(root.find("system/cpu").get("name") ==
              next(l[len("- CPU Name: "):] for l in lines if l.startswith("- CPU Name: ")), "%s %s: CPU" % (name, what))
        if name == "nvidia":
            check(r.get("sli") == "OFF" and r.get("gpus") == "1", "nvidia %s: sli %r" % (what, r.get("sli")))
            check(r.get("vendor_id") == "4318" and r.get("device_id") == "1728", "nvidia %s: ids" % what)
            check(r.get("gpu_codename") == "GF100", "nvidia %s: codename" % what)
            t = gc.find("OGL_ThreadControl")
            check(t is not None and t.get("state") == "Disabled", "nvidia %s: OGL_ThreadControl" % what)
            check(gc.find("NVIDIA_CPL") is not None, "nvidia %s: no NVIDIA_CPL" % what)
        else:
            check(gc.find("OGL_ThreadControl") is None, "plain %s: OGL_ThreadControl" % what)
    # the link tables of the vendor: NVIDIA 5 driver pages, any other 1; the
    # GTX 480's reviews on NVIDIA, the always-matching row elsewhere
    def related(heading):
        if heading not in lines:
            return None
        i = lines.index(heading) + 1
        rows = []
        while i < len(lines) and lines[i].startswith("- "):
            rows.append(lines[i][2:])
            i += 1
        return rows
    drivers = related("===================================[ Related Graphics Drivers ]")
    reviews = related("===================================[ Related Graphics Cards Reviews ]")
    check(drivers is not None and len(drivers) == (5 if name == "nvidia" else 1), name + ": drivers %r" % drivers)
    check(reviews is not None and len(reviews) >= 1, name + ": reviews %r" % reviews)
    check(all(u.startswith("http") for u in (drivers or []) + (reviews or [])), name + ": link urls")
    root = ET.fromstring(headless_xml)
    check([d.get("url") for d in root.findall("graphics_drivers/driver")] == drivers, name + ": XML drivers")
    check([d.get("url") for d in root.findall("graphics_cards_reviews/review")] == reviews, name + ": XML reviews")
    if name == "nvidia":
        for line in ("- SLI: disabled", "- Vendor ID: 0x10DE", "- Device ID: 0x06C0", "- GPU Codename: GF100",
                     "- NVIDIA OGL_ThreadControl: Disabled",
                     "===================================[ NVIDIA Control Panel ]"):
            check(line in lines, "nvidia: no line %r" % line)
        check(any(l.startswith("- Clocks level #0: Core: ") for l in lines), "nvidia: no clock levels")
    else:
        misc = lines.index(HEADINGS[3]) if HEADINGS[3] in lines else -1
        check(misc >= 0 and not any("NVIDIA" in l for l in lines[misc:]), "plain: NVIDIA items in Misc.")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
PY
echo "PASS"
