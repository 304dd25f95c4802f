#!/usr/bin/env bash
# The four OpenCL demos through quarvel.exe under Wine, on the machine's
# OpenCL CPU device (PoCL behind Wine's OpenCL.dll), driven by uidriver.exe:
#  - every CPU variant from its start option with /cl_cpu /cl_duration=4000
#    /cl_log_results /close_app_end_of_demo: its window shows the picture
#    (screenshot checked and kept in <build>/screenshots/cl-*.png), its caption
#    the FPS, and it writes one row of bench_result.csv (read with Python's csv
#    module) whose CL device columns are the CPU device clinfo reports, then
#    the application quits with 0;
#  - the main window's OpenCL combo box and Start button: each GPU entry is
#    refused with its message and opens no demo window (there is no GPU
#    device here); the CPU particles start through the options dialog;
#  - a GPU start from the command line is refused the same way; with the
#    stand-in OpenCL runtime (a GPU platform without context entry points) a
#    GPU start reaches the demo, which ends with its context message;
#  - the deformer's sine workload with its check writes the check sum of its
#    last frame to opencl_sincossum.txt;
#  - a copy of the program whose media folder holds a particle kernel with a
#    syntax error: the "(kernel ERROR)" row and the build-log box; without
#    the Julia kernel file: the Julia demo's "Where is the OpenCL kernel" box.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
cd "$work"

need_files "$BIN/quarvel.exe" "$DRIVER" "$BIN/media/particles.cl" "$BIN/media/postfx.cl" "$BIN/media/qjulia_kernel.cl"
command -v clinfo >/dev/null || fail "clinfo is needed to know the CPU device"
# The device the CSV must name: clinfo's first CPU device (the same PoCL
# Wine's OpenCL.dll reaches).
clinfo --raw > "$work/clinfo.txt" 2>/dev/null || fail "clinfo failed"

DRIVE_TIMEOUT=30000
SHOT_PREFIX=cl
no_process_left() {
    sleep 1
    if pgrep -af 'quarvel\.exe' | grep -F "$work" | grep -q .; then fail "$1: quarvel.exe still runs"; fi
}

# check_rows FILE NAME...: one row per name, in order, 19 fields, the CL
# device columns from clinfo, a positive average between min and max (rows
# named "*(kernel ERROR)" have no frames).
check_rows() {
    python3 - "$work/clinfo.txt" "$@" <<'PY' || fail "bench_result.csv: $(cat "$2")"
import csv, re, sys
clinfo, path, names = sys.argv[1], sys.argv[2], sys.argv[3:]
info = open(clinfo, errors="replace").read()
# the first device whose type is CPU
devices = re.split(r"\n(?=\[\w+/\d+\]\s+CL_DEVICE_NAME)", info)
cpu = None
for block in devices:
    if re.search(r"CL_DEVICE_TYPE\s+CL_DEVICE_TYPE_CPU", block):
        cpu = block
        break
assert cpu, "clinfo lists no CPU device"
def field(key):
    return re.search(r"\b%s\s+(.*)" % key, cpu).group(1).strip()
want = [field("CL_DEVICE_NAME"), "CPU", field("CL_DEVICE_MAX_COMPUTE_UNITS"),
        field("CL_DEVICE_MAX_CLOCK_FREQUENCY"), field("CL_DRIVER_VERSION")]
header = ("Renderer,Driver,CL name,CL type,CL CU,CL CU Clock(MHz),CL Driver,Test name,MSAA,width,height,"
          "CL GL interop,CL native sin,CL explicit wkgrp size,CL local mem,AVG FPS,MIN FPS,MAX FPS,Misc\n")
assert open(path, "rb").read().startswith(header.encode()), "header"
rows = list(csv.reader(open(path, newline="")))[1:]
assert len(rows) == len(names), rows
for row, name in zip(rows, names):
    assert len(row) == 19, row
    assert row[2:7] == want, (row[2:7], want)
    assert row[7] == name, (row[7], name)
    assert row[11] == "NO" and row[12] == "YES" and row[13] == "YES" and row[14] == "global mem", row
    assert row[18] == "NULL", row
    avg, low, high = int(row[15]), int(row[16]), int(row[17])
    if name.endswith("(kernel ERROR)"):
        assert (avg, low, high) == (0, 10000, 0), row
    else:
        assert int(row[9]) > 100 and int(row[10]) > 100, row
        assert 0 < avg and low <= avg <= high, row
    print("row:", ",".join(row))
PY
}

# check_picture RUN KEY MIN_DISTINCT MAX_DOMINANT_SHARE: the region's pixel
# statistics show a drawn picture.
check_picture() {
    local stats
    stats=$(value "$1" "$2")
    python3 - "$stats" "$3" "$4" <<'PY' || fail "$1 $2: not the demo's picture: $stats"
import re, sys
stats, least, most = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
distinct = int(re.search(r"distinct:(\d+)", stats).group(1))
share = float(re.search(r"share:([0-9.]+)", stats).group(1))
sys.exit(0 if distinct >= least and share <= most else 1)
PY
}

size="/demo_win_width=400 /demo_win_height=400"

# ---------------------------------------------------------------- CPU runs from the start options
expected=()
for demo in particles julia postfx deformer; do
    extra=""
    case $demo in
    # the particles first cover the window and gather round the centre
    # within a dozen frames: their picture is taken later
    particles) caption="Particles"; name=CL_Particles; distinct=2; share=0.995; later=2000 ;;
    julia) caption="4D Quaternion Julia"; name=CL_Julia4D; distinct=40; share=0.9; later=0 ;;
    postfx) caption="PostFX"; name=CL_PostFX; distinct=40; share=0.9; later=0 ;;
    # the deformer with a sine workload and its check: 255 x 511 segments
    deformer) caption="Surface Deformer"; name="CL_SurfaceDeformer(X=255_Z=511_sin=2)"; distinct=40; share=0.9; later=0
        extra="/cl_surface_segs_x=255 /cl_kernel_workload_sin=2 /cl_kernel_workload_sin_do_check" ;;
    esac
    drive "cpu-$demo" "
start exe=$BIN/quarvel.exe cwd=$work args=\"/start_demo_cl_$demo /cl_cpu /cl_duration=4000 /cl_log_results /close_app_end_of_demo $size $extra\"
wait-window as=demo title-contains=\"OpenCL CPU - $caption - FPS=\" timeout=60000
title key=caption
sleep ms=$later
screenshot file=$work/cpu-$demo-scene.bmp client=1
pixel-stats key=picture client=1 x=40 y=40 w=260 h=220
wait-exit expect=0 timeout=60000
"
    [[ "$(value "cpu-$demo" caption)" =~ ^Quarvel\ -\ OpenGL\ [0-9]\.[0-9]\ -\ OpenCL\ CPU\ -\ $caption\ -\ FPS=[0-9]+$ ]] ||
        fail "cpu-$demo: caption $(value "cpu-$demo" caption)"
    check_picture "cpu-$demo" picture "$distinct" "$share"
    no_process_left "cpu-$demo"
    expected+=("$name")
done
check_rows bench_result.csv "${expected[@]}"
rm -f bench_result.csv
# The deformer's check sum of its last frame: every vertex adds two loops of
# sqrt(cos(pi x)^2 + sin(pi y)^2) = 2 (x, y whole numbers), 256 x 512 vertices.
[ -f opencl_sincossum.txt ] || fail "no opencl_sincossum.txt"
python3 - <<'PY' || fail "opencl_sincossum.txt: $(cat opencl_sincossum.txt)"
import re
lines = open("opencl_sincossum.txt").read().splitlines()
assert len(lines) == 1, lines
value = float(re.fullmatch(r"sum = (-?[0-9]+\.[0-9]{6})", lines[0]).group(1))
assert abs(value - 2 * 256 * 512) <= 0.01 * 2 * 256 * 512, value
print("check sum:", lines[0])
PY
rm -f opencl_sincossum.txt

# ---------------------------------------------------------------- the main window: GPU refused, CPU started
steps="start exe=$BIN/quarvel.exe cwd=$work args=\"/cl_log_results /cl_duration=3000 /close_app_end_of_demo $size\"
wait-window as=main title-contains=Brindlo timeout=60000"
for index in 0 2 4 6; do
    steps+="
use win=main
select id=1136 index=$index
text id=1136 key=combo_$index
click id=1112
wait-dialog as=box$index title=\"Quarvel Error\" timeout=20000
statics key=gpu_$index
list-windows key=windows_$index
click id=1
wait-gone win=box$index timeout=20000"
done
steps+="
use win=main
select id=1136 index=3
click id=1112
wait-dialog as=opts title=\"CL CPU - 1M Particles\" timeout=20000
text id=1128 key=description
click id=1
wait-window as=demo title-contains=\"OpenCL CPU - Particles - FPS=\" timeout=60000
wait-exit expect=0 timeout=60000"
drive window "$steps"
titles=("CL GPU - 4D Quaternion Julia Set" "" "CL GPU - 1M Particles" "" "CL GPU - Mesh Deformer" "" "CL GPU - Post FX")
for index in 0 2 4 6; do
    check window "combo_$index" "${titles[$index]}"
    check window "gpu_$index" 'OpenCL GPU not supported on the selected platform.\n\rBye...'
    [[ "$(value window "windows_$index")" != *"Initialization in progress"* && "$(value window "windows_$index")" != *"[ThreadID="* ]] ||
        fail "GPU entry $index opened a demo window: $(value window "windows_$index")"
done
check window description 'This demo shows a massive mouse-controlled particle system computed by\r\nan OpenCL kernel running on the CPU.\r\nand rendered with an OpenGL 3.2 (core profile)\r\nor OpenGL 3.1 context.\r\nThis demo requires a NVIDIA Geforce 8+\r\nor an ATI Radeon HD 4000+.'
no_process_left window
check_rows bench_result.csv CL_Particles
rm -f bench_result.csv

# ---------------------------------------------------------------- a GPU start option
# An unattended run (/close_app_end_of_demo): no box waits for a person; the
# refusal goes to the standard error and the viewer ends with 1.
# unattended NAME ARGS...: quarvel.exe run by itself; its exit code in $rc,
# its standard error in $work/NAME.err.
unattended() {
    local name=$1
    shift
    rc=0
    (cd "$work" && timeout 120 $RUN "$@") > "$work/$name.out" 2> "$work/$name.err" || rc=$?
    [ $rc -ne 124 ] || fail "$name: the viewer did not end in 120 s (a box waits for a person?)"
}
unattended gpu-cli "$BIN/quarvel.exe" /start_demo_cl_julia /cl_gpu /cl_log_results /close_app_end_of_demo
[ $rc -eq 1 ] || { cat "$work/gpu-cli.err"; fail "gpu-cli: exit code $rc, not 1"; }
grep -q -x -F 'Quarvel Error: OpenCL GPU not supported on the selected platform.' <(tr -d '\r' < "$work/gpu-cli.err") ||
    { cat "$work/gpu-cli.err"; fail "gpu-cli: the refusal is not on the standard error"; }
[ ! -f bench_result.csv ] || fail "a refused GPU start wrote a row: $(cat bench_result.csv)"
no_process_left gpu-cli

# ---------------------------------------------------------------- the stand-in runtime's GPU
# The simulated runtime (standins/opencl) has NVIDIA's platform with a GPU
# but no context entry point: a GPU start passes the launcher's check and
# the demo ends with the context message, error 0, and no row.
SIM=$("$ROOT/tools/opencl-standin-prefix.sh" "$BUILD") || fail "no OpenCL stand-in prefix"
"$ROOT/tools/wine-session" start "$SIM" >/dev/null 2>&1
on_exit '"$ROOT/tools/wine-session" stop "$SIM" >/dev/null 2>&1'
profile=$(winepath_of "$PROFILES/cl-two-platforms.ini")
# (unattended: the message on the standard error, exit code 1)
# shellcheck disable=SC2086
RUN="$ROOT/tools/wine-run --prefix $SIM" WINEPATH="$BUILD/standins" WINEDLLOVERRIDES="mscoree,mshtml=;opencl=n" \
    QUARVEL_SIM_PROFILE=$profile unattended standin "$BIN/quarvel.exe" /start_demo_cl_particles /cl_gpu /cl_log_results \
    /close_app_end_of_demo $size
"$ROOT/tools/wine-session" stop "$SIM" >/dev/null 2>&1
[ $rc -eq 1 ] || { cat "$work/standin.err"; fail "standin: exit code $rc, not 1"; }
grep -q -x -F 'Quarvel Error: OpenCL GPU context creation failed (CL error = 0). Bye...' <(tr -d '\r' < "$work/standin.err") ||
    { cat "$work/standin.err"; fail "standin: the context message is not on the standard error"; }
[ ! -f bench_result.csv ] || fail "a run that failed before its loop wrote a row: $(cat bench_result.csv)"

# ---------------------------------------------------------------- broken and missing kernel files
app=$work/app
mkdir -p "$app/media"
cp "$BIN/quarvel.exe" "$app/"
cp "$BIN/media/postfx.cl" "$app/media/"
sed 's/float2 diff = mousePos - p;/float2 diff = mousePos - p/' "$BIN/media/particles.cl" > "$app/media/particles.cl"
cmp -s "$BIN/media/particles.cl" "$app/media/particles.cl" && fail "the syntax error was not made"
# shellcheck disable=SC2086
unattended kernel-error "$app/quarvel.exe" /start_demo_cl_particles /cl_cpu /cl_log_results /close_app_end_of_demo $size
[ $rc -eq 1 ] || { cat "$work/kernel-error.err"; fail "kernel-error: exit code $rc, not 1"; }
log=$(tr -d '\r' < "$work/kernel-error.err" | sed -n '/^Quarvel Error: /,$p' | sed 's/^Quarvel Error: //' | tr '\n' ' ')
[[ "$log" == "CL kernel compil error: "* ]] || fail "build-log box: $log"
[[ "$log" == "CL kernel compil error: "*"error"*"expected"* ]] || fail "no compiler log in the box: $log"
no_process_left kernel-error
check_rows bench_result.csv "CL_Particles(kernel ERROR)"
rm -f bench_result.csv

drive julia-missing "
start exe=$app/quarvel.exe cwd=$work args=\"/start_demo_cl_julia /cl_cpu /cl_log_results\"
wait-dialog as=box title=\"Quarvel Error\" timeout=60000
statics key=text
click id=1
wait-window as=main title-contains=Brindlo timeout=20000
sleep ms=500
list-windows key=windows
close
wait-exit expect=0 timeout=30000
"
check julia-missing text 'Ouch! Where is the OpenCL kernel for Julia demo????\n\rBye...'
[ ! -f bench_result.csv ] || fail "the Julia start without its kernel wrote a row"
no_process_left julia-missing

ls "$SHOTS"/cl-cpu-particles-scene.png "$SHOTS"/cl-cpu-julia-scene.png "$SHOTS"/cl-cpu-postfx-scene.png \
    "$SHOTS"/cl-cpu-deformer-scene.png >/dev/null
echo "OpenCL demos end-to-end ok"
