#!/usr/bin/env bash
# quarvel.exe end to end under Wine, driven by uidriver.exe: the splash, the
# main window's caption, build line, tabs and pages, the demo combo boxes,
# the caption temperature on a simulated NVIDIA machine (long form, short form
# while minimised, back at once on restore), the caption unchanged without a
# temperature sensor, Quit and the title-bar close exiting with 0, and the
# engine-failure box. Screenshots stay in <build>/screenshots/viewer-*.png.
# Exit 77 (skipped, after every other check passed) when the simulated
# NVIDIA card does not become the engine's primary adapter on this build.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
need_files "$BIN/quarvel.exe" "$DRIVER" "$PROFILES/nv-gtx480.ini"
SHOT_PREFIX=viewer

# A copy of the viewer of its own, so that the process checks below never see
# a quarvel.exe that another test runs at the same time.
mkdir -p "$work/bin"
cp "$BIN/quarvel.exe" "$work/bin/quarvel.exe"
VIEWER=$work/bin/quarvel.exe

# The NVIDIA machine, with its GPU held at 51 degrees so the texts are known.
sed -e 's/^temp_gpu *=.*/temp_gpu = 51/' -e 's/^core_temp *=.*/core_temp = 51/' \
    "$PROFILES/nv-gtx480.ini" > "$work/nv-51.ini"
grep -q '^temp_gpu = 51$' "$work/nv-51.ini" || fail "the profile has no temp_gpu line"
profile_win=$(winepath_of "$work/nv-51.ini")

# No quarvel.exe of this run may be left running (Wine may take a moment
# to reap a process that has ended).
exe_pattern="^Z:${work//\//.}.bin.quarvel\.exe"
no_process_left() {
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        pgrep -if "$exe_pattern" > /dev/null || return 0
        sleep 0.5
    done
    pgrep -aif "$exe_pattern" || true
    fail "$1: quarvel.exe still runs"
}

GL_ITEMS='GL 4.x - Tessellation | GL 3.x - Illuminated Torus | GL 3.x - Triangle of Death | GL 2.1 - Furry Cube | GL 2.1 - HDR, DoF and RadialBlur | GL 2.1 - HW Geometry Instancing | GL 2.1 - Soft Shadows | GL 2.1 - GLSL Point Sprite Particles | GL 2.1 - Vertex Displacement Mapping | GL 2.1 - CEL-SHADING | GL 1.2 - Simple Mesh'
CL_ITEMS='CL GPU - 4D Quaternion Julia Set | CL CPU - 4D Quaternion Julia Set | CL GPU - 1M Particles | CL CPU - 1M Particles | CL GPU - Mesh Deformer | CL CPU - Mesh Deformer | CL GPU - Post FX | CL CPU - Post FX'

# Every tab of the main window in turn.
tab_steps() {
    local tab
    for tab in "${MAIN_TABS[@]}"; do
        tab_click "$tab"
        echo "sleep ms=300"
        echo "controls visible=1 key=page_${tab,,}"
        echo "screenshot file=$work/nv-tab-${tab,,}.bmp"
    done
}

# ---------------------------------------------------------------- NVIDIA machine
drive nv "
start exe=$VIEWER cwd=$BIN env=QUARVEL_SIM_PROFILE=$profile_win env=QUARVEL_TEST_SPLASH_MS=3000
wait-dialog as=splash timeout=30000
text id=1144 key=splash_product
text id=1143 key=splash_message
screenshot file=$work/nv-splash.bmp
wait-window as=main title-contains=Brindlo timeout=60000
text id=1127 key=build
items id=1135 key=gl_items
items id=1136 key=cl_items
text id=1135 key=gl_selected
text id=1136 key=cl_selected
sleep ms=2500
title key=title_long
list-windows key=windows
screenshot file=$work/nv-main.bmp
pixel-stats key=caption_green client=1 x=14 y=427 w=150 h=10 colour=0,150,0
$(tab_steps)
syscommand cmd=minimize
title key=title_short
sleep ms=1500
title key=title_short_later
syscommand cmd=restore
title key=title_restored
click id=1
wait-exit expect=0
"
check nv splash_product "Quarvel 1.11.1"
check nv splash_message 'Scanning graphics hardware in progress.\n\rPlease wait...'
check nv build "Build: 1.11.1 [Mar 30 2011 @ 20:39:41]"
check nv gl_items "$GL_ITEMS"
check nv cl_items "$CL_ITEMS"
check nv gl_selected "GL 4.x - Tessellation"
check nv cl_selected "CL GPU - 4D Quaternion Julia Set"
no_process_left nv
windows=$(value nv windows)
[ "$(grep -o '#32770' <<< "$windows" | wc -l)" = 1 ] || fail "nv: the splash is still open: $windows"

# Each tab shows its own page and no other: every page has one group of its own
# (the adapter page's group caption names the primary renderer once filled).
declare -A GROUP=([gpu]='1007:Button:"Primary renderer' [opengl]='1034:Button:"Main Caps"'
    [cuda]='1181:Button:"Core Data"' [opencl]='1193:Button:"Devices"' [vulkan]='1304:Button:"Device"'
    [direct3d]='1404:Button:"Adapter"' [tools]='1245:Button:"Sytem information"' [about]='1088:Button:"About Quarvel"')
for tab in gpu opengl cuda opencl vulkan direct3d tools about; do
    shown=$(value nv "page_$tab")
    for other in gpu opengl cuda opencl vulkan direct3d tools about; do
        if [ "$other" = "$tab" ]; then
            [[ "$shown" == *"${GROUP[$other]}"* ]] || fail "tab $tab: its page is not shown ($shown)"
        else
            [[ "$shown" != *"${GROUP[$other]}"* ]] && continue
            fail "tab $tab: the $other page is shown too"
        fi
    done
done
for c in 1000 1110 1135 1136 1111 1112 1127 1; do
    grep -q "^page_gpu=.*\b$c:" "$work/nv.txt" || fail "main window: control $c missing"
done

# The caption temperature needs the simulated card as the primary adapter.
vendor_kind=$(cd "$BIN" && QUARVEL_SIM_PROFILE=$profile_win $RUN "$BIN/pelicor.exe" 2>/dev/null |
    sed -n 's/^primary_adapter.vendor_kind: *//p' | tr -d '\r')
nvidia_primary=no
if [ "$vendor_kind" = 1 ]; then
    nvidia_primary=yes
    check nv title_long "Brindlo Quarvel - GPU: 51°C"
    [[ "$(value nv page_gpu)" == *'1015:Edit:"51.0°C / 123.8°F"'* ]] || fail "temperature field: $(value nv page_gpu)"
    check nv title_short "GPU: 51°C"
    check nv title_short_later "GPU: 51°C"
    check nv title_restored "Brindlo Quarvel - GPU: 51°C"
    stats=$(value nv caption_green)
    share=$(sed -n 's/.*match:\([0-9.]*\).*/\1/p' <<< "$stats")
    python3 -c "import sys; sys.exit(0 if float('$share') > 0.3 else 1)" || fail "NVIDIA caption colours: $stats"
else
    echo "primary adapter vendor kind '$vendor_kind' under the NVIDIA profile: caption temperature not checkable"
fi

# ---------------------------------------------------------------- no sensor, title-bar close
drive plain "
start exe=$VIEWER cwd=$BIN
wait-window as=main title-contains=Brindlo timeout=60000
sleep ms=2500
title key=title
screenshot file=$work/plain-main.bmp
pixel-stats key=caption_white client=1 x=14 y=427 w=150 h=10 colour=255,255,255
syscommand cmd=minimize
title key=title_min
window-rect key=rect_min
syscommand cmd=restore
window-rect key=rect_restored
syscommand cmd=close
wait-exit expect=0
"
check plain title "Brindlo Quarvel"
check plain title_min "Brindlo Quarvel"
[[ "$(value plain rect_min)" == -32000,-32000,* ]] || fail "plain: not minimised: $(value plain rect_min)"
[[ "$(value plain rect_restored)" != -32000,* ]] || fail "plain: not restored"
no_process_left plain

# ---------------------------------------------------------------- the engine does not start
drive noengine "
start exe=$VIEWER cwd=$BIN env=QUARVEL_TEST_FAIL_ENGINE_INIT=1
wait-dialog as=box title=\"Quarvel Error\" timeout=30000
statics key=box_text
list-windows key=windows
screenshot file=$work/noengine-box.bmp
click id=1
wait-exit expect=0
"
check noengine box_text "Could not initialize Pelicor. Quarvel startup failed. Bye!"
windows=$(value noengine windows)
[ "$(grep -o '#32770' <<< "$windows" | wc -l)" = 1 ] || fail "noengine: more than the box is open: $windows"
no_process_left noengine

ls "$SHOTS"/viewer-nv-main.png "$SHOTS"/viewer-plain-main.png > /dev/null
if [ "$nvidia_primary" = no ]; then
    echo "SKIPPED: caption temperature on the NVIDIA machine (the engine does not see its card as primary)"
    exit 77
fi
echo "viewer end-to-end ok"
