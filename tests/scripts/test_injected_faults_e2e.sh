#!/usr/bin/env bash
# The viewer with failures injected, one table row each: the call fails once
# (QUARVEL_TEST_FAIL_ONCE, viewer/TestFaults.h) or the file cannot be
# written; the viewer must show the documented text, keep running, and start
# the same demo cleanly once the failure is spent.
#  - GL (the torus): the demo window's context, shader compilation, program
#    link, then its texture (a demo without its logo, no message);
#  - OpenCL (particles on the CPU, through Wine's OpenCL runtime): context,
#    command queue, program build, then one kernel launch (a skipped frame);
#  - files: bench_result.csv on a full disk (/dev/full) after a timed run,
#    and the report window's XML export onto a full disk: an error box, the
#    report unchanged, nothing stored in place of the export.
# cuInit and cuDeviceGet failing are profiles of the CUDA stand-in
# (cuda-init-fails, get_result), checked by test_compute_standins.
#   test_injected_faults_e2e.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
cd "$work"
need_files "$BIN/quarvel.exe" "$DRIVER"
[ -w /dev/full ] || fail "no /dev/full to stand for a full disk"
unset QUARVEL_TEST_FAIL_ONCE
WORK_WIN=$(winepath_of "$work")
DRIVE_TIMEOUT=30000

# A start that fails: the options dialog, the demo window, then the error box
# (its text as KEY); the next start waits until the demo window is gone (a
# running slot ignores Start).
failing_start() {  # COMBO INDEX START KEY OPTIONS_TITLE
    printf '%s\n' "use win=main" "select id=$1 index=$2" "click id=$3" "wait-dialog as=opts_$4 title=\"$5\"" "click id=1" \
        "wait-window as=demo_$4 title-contains=\"Quarvel - \" new=1 timeout=60000" \
        "wait-dialog as=box_$4 title=\"Quarvel Error\" timeout=60000" "statics key=$4" "click id=1" "wait-gone" \
        "wait-gone win=demo_$4 timeout=60000"
}
# A start that runs: the demo window with its frame rate, then Escape.
running_start() {  # COMBO INDEX START KEY OPTIONS_TITLE
    printf '%s\n' "use win=main" "select id=$1 index=$2" "click id=$3" "wait-dialog as=opts_$4 title=\"$5\"" "click id=1" \
        "wait-window as=demo_$4 title-contains=\"FPS=\" new=1 timeout=60000" "title key=$4" "sleep ms=1500" \
        "list-windows key=windows_$4" "keys seq=esc via=input" "wait-gone win=demo_$4 timeout=30000"
}
START="start exe=$BIN/quarvel.exe cwd=$work"
MAIN="wait-window as=main title-contains=Brindlo timeout=60000"
QUIT="use win=main
title key=main_title
close
wait-exit expect=0 timeout=30000"

TORUS="GL 3.x - Illuminated Torus"
PARTICLES="CL CPU - 1M Particles"

# ---- GL: the torus (index 1 of the OpenGL list)
drive gl "$START env=QUARVEL_TEST_FAIL_ONCE=gl_context,gl_compile,gl_link,gl_texture
$MAIN
$(failing_start 1135 1 1111 gl_context "$TORUS")
$(failing_start 1135 1 1111 gl_compile "$TORUS")
$(failing_start 1135 1 1111 gl_link "$TORUS")
$(running_start 1135 1 1111 gl_texture "$TORUS")
$QUIT"
check gl gl_context "OpenGL 3.2 window creation failed!"
check gl gl_compile "Vertex shader creation failed: "
check gl gl_link "Shader program creation failed: "
grep -q '^gl_texture=.*Illuminated Torus.*FPS=' "$work/gl.txt" || fail "gl_texture: $(grep gl_texture "$work/gl.txt")"
! grep -q '^windows_gl_texture=.*Quarvel Error' "$work/gl.txt" || fail "gl_texture: an error box"
grep -q '^main_title=Brindlo' "$work/gl.txt" || fail "gl: the main window"
echo "GL faults ok"

# ---- OpenCL: particles on the CPU (index 3 of the OpenCL list)
drive cl "$START env=QUARVEL_TEST_FAIL_ONCE=clCreateContext,clCreateCommandQueue,clBuildProgram,clEnqueueNDRangeKernel
$MAIN
$(failing_start 1136 3 1112 cl_context "$PARTICLES")
$(failing_start 1136 3 1112 cl_queue "$PARTICLES")
$(failing_start 1136 3 1112 cl_build "$PARTICLES")
$(running_start 1136 3 1112 cl_enqueue "$PARTICLES")
$QUIT"
check cl cl_context "OpenCL CPU context creation failed (CL error = -6). Bye..."
check cl cl_queue "OpenCL CPU command queue creation failed (CL error = -6). Bye..."
grep -q '^cl_build=CL kernel compil error: ' "$work/cl.txt" || fail "cl_build: $(grep cl_build= "$work/cl.txt")"
grep -q '^cl_enqueue=.*OpenCL CPU - Particles - FPS=' "$work/cl.txt" || fail "cl_enqueue: $(grep cl_enqueue= "$work/cl.txt")"
echo "OpenCL faults ok"

# ---- files on a full disk
ln -s /dev/full bench_result.csv
drive bench "start exe=$BIN/quarvel.exe cwd=$work args=\"/start_demo_gl3_triangle /bench_duration=2000 /bench_log_results /close_app_end_of_demo\"
wait-window as=demo title-contains=\"FPS=\" timeout=60000
wait-exit expect=0 timeout=60000"
[ -L bench_result.csv ] || fail "bench_result.csv was replaced"
rm bench_result.csv

ln -s /dev/full full.xml
drive xml "$START
$MAIN
$(tab_click Tools)
sleep ms=500
click id=1070
wait-dialog as=report title-contains=\"Quarvel Full Report - \" timeout=30000
text id=1090 key=before
click id=1092
wait-dialog as=save title=\"Export Info to XML File (*.xml)\" timeout=20000
wait-idle
set-text id=1148 text=\"$WORK_WIN\\full.xml\"
click id=1
wait-dialog as=box title=\"Quarvel Error\" timeout=20000
statics key=xml_box
click id=1
wait-gone
use win=report
text id=1090 key=after
close
wait-gone timeout=20000
$QUIT"
# (the driver prints a backslash doubled)
check xml xml_box "The XML file could not be written completely (is the disk full?):\\n${WORK_WIN//\\/\\\\}\\\\full.xml"
[ "$(sed -n 's/^before=//p' xml.txt)" = "$(sed -n 's/^after=//p' xml.txt)" ] || fail "the report text changed"
# nothing stored in place of the export (Wine keeps the link to the device)
[ ! -e full.xml ] || [ "$(readlink full.xml)" = /dev/full ] || fail "a cut export is left: $(ls -l full.xml)"
echo "file faults ok"
echo "injected faults ok"
