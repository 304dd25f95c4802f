#!/usr/bin/env bash
# gpu.exe end to end under Wine, driven by uidriver.exe: one NVIDIA GPU
# (simplified and "/detailed_view"), an AMD card, the mixed machine, and no
# vendor GPU at all (the fallback view with this machine's own OpenGL and
# OpenCL). Each run checks the title, the window sizes of both modes, the
# menu, the Tools and Help commands and the once-a-second repaint; the
# screenshots stay in <build>/screenshots/monitor-*.png.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
need_files "$BIN/gpu.exe" "$DRIVER"
DRIVE_TIMEOUT=15000
SHOT_PREFIX=monitor

source "$(dirname "$0")/monitor_lib.sh"

# Steps every run shares: title, menu, repaint, Tools and Help commands.
# $1 run name, $2 the memory dialog's expected text (driver-escaped).
common_steps() {
    local name=$1
    cat <<STEPS
title expect="Orvane v0.4.4"
menu-items key=menu contains="105:E&xit" contains="32772:OpenGL/OpenCL Versions" contains="32777:NVIDIA - GPU Memory Info" contains="104:&About ..." contains="32773:3D News" contains="32775:Orvane homepage" contains="32778:Pelicor homepage" contains="32782:Quarvel"
sleep ms=2500
screenshot client=1 file=$work/$name-1.bmp
sleep ms=1300
screenshot client=1 file=$work/$name-2.bmp
command id=32772
wait-dialog as=versions title=Orvane
statics key=versions
click id=1
wait-gone
use win=main
command id=32777
wait-dialog as=memory title="Orvane - OpenGL GPU Memory Info"
text id=1005 key=memory contains="OpenGL - GPU Memory Information - NVIDIA"
screenshot file=$work/$name-memory.bmp
close
wait-gone
use win=main
keys seq="alt+?"
wait-dialog as=about title=About
text id=1002 key=about_product glob="Orvane v0.4.4 [??? ?? ????@??:??:??]"
statics key=about_statics contains="Simple GPU monitoring utility."
screenshot file=$work/$name-about.bmp
click id=1
wait-gone
use win=main
STEPS
}

# The two client screenshots a bit over a second apart differ in the
# elapsed-time line at the top.
check_repaint() {
    local name=$1
    convert "$work/$name-1.bmp" -crop 200x16+0+4 +repage "$work/$name-top1.png"
    convert "$work/$name-2.bmp" -crop 200x16+0+4 +repage "$work/$name-top2.png"
    if cmp -s <(convert "$work/$name-top1.png" rgb:-) <(convert "$work/$name-top2.png" rgb:-); then
        fail "$name: the elapsed-time line did not change between two screenshots 1.3 s apart"
    fi
}

NO_NVX='OpenGL - GPU Memory Information - NVIDIA\n\r\n\r- GL_NVX_gpu_memory_info is not supported!'

# ---------------------------------------------------------------- one NVIDIA GPU, simplified
run_monitor nv-simplified nv-gtx480 "" "
window-size key=size expect=350x250
menu-text id=32771 key=mode expect=\"Detailed mode\"
$(common_steps nv-simplified)
pixel x=300 y=32 key=bar expect=118,185,0
pixel x=310 y=32 key=border expect=80,80,80
pixel-stats key=background colour=0,0,0 min=0.5
command id=32771
sleep ms=1500
window-size key=toggled expect=350x720
menu-text id=32771 key=toggled_mode expect=\"Simplified mode\"
screenshot client=1 file=$work/nv-simplified-toggled.bmp
command id=105
wait-exit expect=0
"
check nv-simplified size 350x250
check nv-simplified toggled 350x720
check nv-simplified toggled_mode "Simplified mode"
check nv-simplified memory "$NO_NVX"
check nv-simplified bar 118,185,0
check_repaint nv-simplified

# ---------------------------------------------------------------- one NVIDIA GPU, /detailed_view
run_monitor nv-detailed nv-gtx480 "  /detailed_view" "
window-size key=size expect=350x700
menu-text id=32771 key=mode expect=\"Simplified mode\"
$(common_steps nv-detailed)
pixel x=300 y=48 key=bar expect=118,185,0
command id=32771
sleep ms=1500
window-size key=toggled expect=370x250
menu-text id=32771 key=toggled_mode expect=\"Detailed mode\"
close
wait-exit expect=0
"
check nv-detailed size 350x700
check nv-detailed toggled 370x250
check_repaint nv-detailed

# ---------------------------------------------------------------- an AMD card (two GPUs)
run_monitor amd amd-hd5870-two-outputs "" "
window-size key=size expect=350x500
$(common_steps amd)
pixel x=300 y=32 key=bar expect=209,0,8
pixel x=310 y=32 key=border expect=240,240,240
command id=32771
sleep ms=1500
window-size key=toggled expect=700x720
pixel x=650 y=48 key=bar2 expect=209,0,8
screenshot client=1 file=$work/amd-detailed.bmp
command id=105
wait-exit expect=0
"
check amd size 350x500
check amd toggled 700x720
check_repaint amd

# ---------------------------------------------------------------- the mixed three-GPU machine, detailed
gpus=$(grep -c '^\[nvidia-gpu\]' "$PROFILES/mixed-3gpu.ini" || true)
adl=$(python3 - "$PROFILES/mixed-3gpu.ini" <<'PY'
import sys
# AMD GPUs: adapter sections grouped by bus (outputs of one card share it)
buses, cur = set(), None
for line in open(sys.argv[1]):
    line = line.strip()
    if line.startswith("["):
        cur = line == "[adl-adapter]"
    elif cur and line.startswith("bus") and "=" in line:
        buses.add(line.split("=", 1)[1].strip())
print(len(buses))
PY
)
n=$((gpus + adl))
run_monitor mixed mixed-3gpu "/detailed_view" "
window-size key=size
$(common_steps mixed)
pixel x=300 y=48 key=bar1 expect=118,185,0
pixel x=650 y=48 key=bar2 expect=209,0,8
pixel x=1000 y=48 key=bar3 expect=118,185,0
command id=32771
sleep ms=1500
window-size key=toggled expect=370x$((250 * n))
command id=105
wait-exit expect=0
"
check mixed toggled "370x$((250 * n))"
check_repaint mixed
# 350 pixels per GPU, unless that is wider than Windows lets a window grow on
# this screen (Xvfb: 1280 pixels and the frame).
size=$(sed -n 's/^size=//p' "$work/mixed.txt")
width=${size%x*}
[ "${size#*x}" = 700 ] || fail "mixed: height of $size"
if [ $((350 * n)) -le 1280 ]; then
    [ "$width" = $((350 * n)) ] || fail "mixed: $size for $n GPUs"
else
    [ "$width" -ge 1280 ] && [ "$width" -le $((350 * n)) ] || fail "mixed: $size for $n GPUs"
fi

# ---------------------------------------------------------------- no vendor GPU: fallback view
run_monitor fallback "" "" "
window-size key=size expect=350x250
$(common_steps fallback)
pixel-stats key=info colour=250,250,250 min=0.005
command id=32771
sleep ms=1500
window-size key=toggled expect=350x250
command id=32771
sleep ms=1500
window-size key=toggled_back expect=350x250
command id=105
wait-exit expect=0
"
check fallback memory "$NO_NVX"
check_repaint fallback

# The versions message tells this machine's own OpenGL and OpenCL versions.
read -r disp _ < "$BUILD/wineprefix/.xvfb" 2>/dev/null || disp=""
export DISPLAY=${DISPLAY:-:$disp}
python3 - "$work/fallback.txt" <<'PY'
import re, shutil, subprocess, sys

out = {}
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    k, _, v = line.rstrip("\n").partition("=")
    out[k] = v
msg = out["versions"].replace("\\n", "\n").replace("\\r", "\r").replace("\\\\", "\\")
lines = msg.split("\n\r")
print("versions message:", lines)
m = re.fullmatch(r"- OpenGL (.+) with (\d+) extensions", lines[0])
assert m, lines[0]
gl_version, extensions = m.group(1), int(m.group(2))
assert extensions > 0
assert lines[1].startswith("- GLSL "), lines

if shutil.which("glxinfo"):
    info = subprocess.run(["glxinfo"], capture_output=True, text=True).stdout
    versions = re.findall(r"OpenGL (?:core profile )?version string: (.*)", info)
    glsl = re.findall(r"OpenGL (?:core profile )?shading language version string: (.*)", info)
    assert gl_version in versions, (gl_version, versions)
    assert lines[1][len("- GLSL "):] in glsl, (lines[1], glsl)

def piece(text):  # each piece of the message is cut to 127 characters
    return text[:127]

if shutil.which("clinfo"):
    raw = subprocess.run(["clinfo", "--raw"], capture_output=True, text=True).stdout
    ver = re.search(r"^\s*(?:\[P0\])?\s*CL_PLATFORM_VERSION\s+(.*)$", raw, re.M)
    prof = re.search(r"^\s*(?:\[P0\])?\s*CL_PLATFORM_PROFILE\s+(.*)$", raw, re.M)
    gl_part = "\n\r".join(lines[:2])
    if ver and prof:
        expected = gl_part + piece("\n\r- OpenCL %s %s" % (ver.group(1).rstrip(), prof.group(1).rstrip()))
        assert msg == expected[:255], (msg, expected)
    else:
        assert msg == gl_part + "\n\r- - OpenCL not supported.", msg
print("versions ok")
PY

for name in nv-simplified nv-detailed amd mixed fallback; do
    grep -q '^about_product=Orvane v0.4.4 \[' "$work/$name.txt" || fail "$name: About box"
done
ls "$SHOTS"/monitor-*.png > /dev/null
echo "monitor end-to-end ok"
