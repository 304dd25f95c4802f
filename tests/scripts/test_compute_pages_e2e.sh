#!/usr/bin/env bash
# The CUDA and OpenCL pages and the "OpenCL detailed information" window of
# quarvel.exe under Wine, driven by uidriver.exe:
#   - this machine: OpenCL through Wine's OpenCL.dll (PoCL, one CPU device),
#     its values taken from clinfo; no CUDA ("Number of CUDA devices: 0",
#     every control disabled and empty);
#   - the CUDA stand-in with one device and with two (choosing the second);
#   - the OpenCL stand-in with two platforms (a GPU, a GPU of type 5, then two
#     GPUs and a CPU): choosing the second platform refills the device list
#     and both device-index boxes; the detailed window with and without
#     NVIDIA's lines.
# Screenshots stay in <build>/screenshots/compute-*.png.
#   test_compute_pages_e2e.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
SIM=""
on_exit '[ -z "$SIM" ] || "$ROOT/tools/wine-session" stop "$SIM" >/dev/null 2>&1'

need_files "$BIN/quarvel.exe" "$DRIVER" "$PROFILES/cuda-gtx480.ini" "$PROFILES/cuda-two-devices.ini" \
    "$PROFILES/cl-two-platforms.ini"

# run_viewer NAME PREFIX STEPS [ENV...]: the driver's steps in the prefix.
SHOT_PREFIX=compute
run_viewer() {
    local name=$1 prefix=$2 steps=$3
    shift 3
    DRIVE_PREFIX=$prefix drive "$name" "$steps" "$@"
}
# check_first NAME KEY VALUE: the run's first KEY line says VALUE.
check_first() {
    local got
    got=$(value "$1" "$2")
    [ "$got" = "$3" ] || fail "$1: $2 is '$got', expected '$3'"
}

# Tab headers in the main window's client area (as the viewer's own
# end-to-end run clicks them): CUDA is the third, OpenCL the fourth.
CUDA_TAB=$(tab_click CUDA)
OPENCL_TAB=$(tab_click OpenCL)
START="wait-window as=main title-contains=Brindlo timeout=60000
$FACTS_FINAL"
QUIT="use win=main
click id=1
wait-exit expect=0"

CUDA_LABELS="1153 1154 1156 1158 1160 1162 1164 1166 1168 1170 1172 1174 1176 1179"
CUDA_FIELDS="1155 1157 1159 1161 1163 1165 1167 1169 1171 1173 1175 1177 1180"
cuda_reads() {  # the CUDA page's texts, prefixed keys
    for id in 1178 $CUDA_FIELDS; do echo "text id=$id key=${1:-}$id"; done
    echo "items id=1153 key=${1:-}items"
    echo "text id=1153 key=${1:-}selected"
}

# ---------------------------------------------------------------- this machine
clinfo_value() { clinfo --raw 2>/dev/null | sed -n "s/^\[[^]]*\/0\] *$1 *//p" | head -1; }
machine_steps="start exe=$BIN/quarvel.exe cwd=$BIN
$START
$CUDA_TAB
sleep ms=400
$(cuda_reads cuda_)
$(for id in $CUDA_LABELS; do echo "enabled id=$id"; done)
screenshot file=$work/machine-cuda.bmp
$OPENCL_TAB
sleep ms=400
$(for id in 1186 1188 1195 1199 1205 1207 1209 1211 1215 1217 1219 1221 1201 1223 1192 1197 1190 1144; do echo "text id=$id"; done)
items id=1183
items id=1194
items id=1237
items id=1238
enabled id=1237
enabled id=1238
screenshot file=$work/machine-opencl.bmp
click id=1144
wait-dialog as=details title=\"Quarvel - OpenCL Information\"
items id=1225 sep=~
screenshot file=$work/machine-details.bmp
click id=1
wait-gone
$QUIT"
run_viewer machine "$BUILD/wineprefix" "$machine_steps"

check_first machine cuda_1178 "Number of CUDA devices: 0"
for id in $CUDA_LABELS; do check_first machine "enabled.$id" 0; done
for id in $CUDA_FIELDS; do check_first machine "cuda_$id" ""; done
check_first machine cuda_items ""
check_first machine text.1144 "More OpenCL information..."
if command -v clinfo > /dev/null 2>&1 && [ -n "$(clinfo_value CL_DEVICE_NAME)" ]; then
    platforms=$(clinfo --raw | sed -n 's/^#PLATFORMS *//p')
    name=$(clinfo_value CL_DEVICE_NAME)
    check_first machine text.1186 "Number of CL platforms: $platforms"
    pname=$(clinfo --raw | sed -n 's/^  CL_PLATFORM_NAME *//p' | head -1)
    [[ "$(value machine items.1183)" == "1: $pname"* ]] || fail "platform items: $(value machine items.1183)"
    check_first machine text.1188 "$(clinfo --raw | sed -n 's/^  CL_PLATFORM_VERSION *//p' | head -1) $(clinfo --raw | sed -n 's/^  CL_PLATFORM_PROFILE *//p' | head -1)"
    [[ "$(value machine items.1194)" == "1: $name"* ]] || fail "device items: $(value machine items.1194)"
    check_first machine text.1199 "$(clinfo_value CL_DEVICE_TYPE | sed 's/CL_DEVICE_TYPE_//')"
    check_first machine text.1209 "$(clinfo_value CL_DEVICE_MAX_COMPUTE_UNITS)"
    check_first machine text.1211 "$(clinfo_value CL_DEVICE_MAX_CLOCK_FREQUENCY)MHz"
    check_first machine text.1205 "$(clinfo_value CL_DEVICE_VERSION)"
    check_first machine text.1207 "$(clinfo_value CL_DRIVER_VERSION)"
    gmem=$(clinfo_value CL_DEVICE_GLOBAL_MEM_SIZE)
    cache=$(clinfo --raw -a | sed -n 's/^\[[^]]*\/0\] *CL_DEVICE_GLOBAL_MEM_CACHE_SIZE *//p' | head -1)
    check_first machine text.1215 "$((gmem >> 20))MB (Cache: $((cache >> 10))KB)"
    check_first machine text.1219 "$(($(clinfo_value CL_DEVICE_LOCAL_MEM_SIZE) >> 10))KB"
    check_first machine text.1221 "$(($(clinfo_value CL_DEVICE_MAX_CONSTANT_BUFFER_SIZE) >> 10))KB"
    check_first machine text.1217 "$(clinfo_value CL_DEVICE_MAX_SAMPLERS)"
    check_first machine text.1201 "$(clinfo_value CL_DEVICE_IMAGE2D_MAX_WIDTH) x $(clinfo_value CL_DEVICE_IMAGE2D_MAX_HEIGHT)"
    check_first machine text.1223 "$(clinfo_value CL_DEVICE_IMAGE3D_MAX_WIDTH) x $(clinfo_value CL_DEVICE_IMAGE3D_MAX_HEIGHT) x $(clinfo_value CL_DEVICE_IMAGE3D_MAX_DEPTH)"
    check_first machine text.1192 "$(clinfo_value CL_DEVICE_EXTENSIONS | wc -w)"
    check_first machine text.1197 "$(clinfo_value CL_DEVICE_MAX_WORK_ITEM_SIZES | awk '{print $1 " x " $2 " x " $3}')"
    check_first machine text.1190 "$(clinfo_value CL_DEVICE_MAX_WORK_GROUP_SIZE)"
    if [ "$(clinfo_value CL_DEVICE_TYPE)" = CL_DEVICE_TYPE_CPU ]; then
        check_first machine items.1238 "dev 0"
        check_first machine enabled.1238 1
        check_first machine items.1237 ""
        check_first machine enabled.1237 0
    fi
    details=$(value machine items.1225)
    for line in "- CL_DEVICE_NAME: $name" "- CL_DEVICE_MAX_COMPUTE_UNITS: $(clinfo_value CL_DEVICE_MAX_COMPUTE_UNITS)" \
        "- CL_DEVICE_MAX_CLOCK_FREQUENCY: $(clinfo_value CL_DEVICE_MAX_CLOCK_FREQUENCY)MHz" \
        "\\t- Number: $(clinfo_value CL_DEVICE_EXTENSIONS | wc -w)" \
        "- CL_DEVICE_GLOBAL_MEM_SIZE: $((gmem >> 20))MB"; do
        [[ "~$details~" == *"~$line~"* ]] || fail "details: no line '$line' in: $details"
    done
    for ext in $(clinfo_value CL_DEVICE_EXTENSIONS); do
        [[ "~$details~" == *"~\\t- $ext~"* ]] || fail "details: extension $ext missing"
    done
    [[ "$details" != *CL_NV_* ]] || fail "details: NVIDIA lines without the extension"
else
    echo "clinfo has no OpenCL device: this machine's OpenCL values not compared"
fi

# ---------------------------------------------------------------- CUDA stand-in, one device
run_viewer cuda1 "$BUILD/wineprefix" "start exe=$BIN/quarvel.exe cwd=$BIN env=QUARVEL_SIM_PROFILE=$(winepath_of "$PROFILES/cuda-gtx480.ini")
$START
$CUDA_TAB
sleep ms=400
$(cuda_reads)
enabled id=1153
enabled id=1154
screenshot file=$work/cuda1-page.bmp
$QUIT"
check_first cuda1 1178 "Number of CUDA devices: 1"
check_first cuda1 items "1: GeForce GTX 480"
check_first cuda1 selected "1: GeForce GTX 480"
check_first cuda1 enabled.1153 1
check_first cuda1 enabled.1154 1
for pair in "1157=GeForce GTX 480" "1155=2.0" "1159=1536 MB" "1161=1401 MHz" "1163=15" "1165=32" "1167=1024" \
    "1169=1024 x 1024 x 64" "1171=65535 x 65535 x 1" "1173=48 KB" "1175=32768" "1177=512 Bytes" "1180=64 KB"; do
    check_first cuda1 "${pair%%=*}" "${pair#*=}"
done

# ---------------------------------------------------------------- CUDA stand-in, two devices
run_viewer cuda2 "$BUILD/wineprefix" "start exe=$BIN/quarvel.exe cwd=$BIN env=QUARVEL_SIM_PROFILE=$(winepath_of "$PROFILES/cuda-two-devices.ini")
$START
$CUDA_TAB
sleep ms=400
$(cuda_reads first_)
select id=1153 index=1
sleep ms=300
$(cuda_reads)
screenshot file=$work/cuda2-second.bmp
$QUIT"
check_first cuda2 first_1178 "Number of CUDA devices: 2"
check_first cuda2 first_items "1: GeForce GTX 580 | 2: Tesla C2070"
check_first cuda2 first_1157 "GeForce GTX 580"
check_first cuda2 first_1161 "1544 MHz"
check_first cuda2 first_1163 "16"
check_first cuda2 selected "2: Tesla C2070"
check_first cuda2 1157 "Tesla C2070"
check_first cuda2 1159 "6144 MB"   # past 4 GiB: the true size
check_first cuda2 1161 "1147 MHz"  # the clock attribute, not the properties record
check_first cuda2 1163 "14"

# ---------------------------------------------------------------- OpenCL stand-in, two platforms
SIM=$("$ROOT/tools/opencl-standin-prefix.sh" "$BUILD" pages) || fail "no OpenCL stand-in prefix"
"$ROOT/tools/wine-session" start "$SIM" > /dev/null 2>&1
OVERRIDE="mscoree,mshtml=;opencl=n"
opencl_reads() {
    for id in 1186 1188 1195 1199 1205 1207 1209 1211 1215 1192 1197 1190; do echo "text id=$id key=${1:-}$id"; done
    for id in 1183 1194 1237 1238; do echo "items id=$id key=$1items$id"; done
    echo "enabled id=1237 key=${1}enabled1237"
    echo "enabled id=1238 key=${1}enabled1238"
}
run_viewer cl2 "$SIM" "start exe=$BIN/quarvel.exe cwd=$BIN env=WINEDLLOVERRIDES=$OVERRIDE env=QUARVEL_SIM_PROFILE=$(winepath_of "$PROFILES/cl-two-platforms.ini")
$START
$OPENCL_TAB
sleep ms=400
$(opencl_reads p0_)
screenshot file=$work/cl2-first-platform.bmp
click id=1144
wait-dialog as=details title=\"Quarvel - OpenCL Information\"
items id=1225 sep=~ key=details_gtx480
screenshot file=$work/cl2-details-gtx480.bmp
click id=1
wait-gone
use win=main
select id=1194 index=1
sleep ms=300
$(opencl_reads tesla_)
click id=1144
wait-dialog as=details2 title=\"Quarvel - OpenCL Information\"
items id=1225 sep=~ key=details_tesla
click id=1
wait-gone
use win=main
select id=1183 index=1
sleep ms=300
$(opencl_reads p1_)
screenshot file=$work/cl2-second-platform.bmp
$QUIT" WINEDLLOVERRIDES="$OVERRIDE"

check_first cl2 p0_1186 "Number of CL platforms: 2"
check_first cl2 p0_items1183 "1: NVIDIA CUDA | 2: ATI Stream"
check_first cl2 p0_1188 "OpenCL 1.0 CUDA 3.2.1 FULL_PROFILE"
check_first cl2 p0_1195 "Number of CL devices: 2"
check_first cl2 p0_items1194 "1: GeForce GTX 480 | 2: Tesla C2050"
check_first cl2 p0_1199 "GPU"
check_first cl2 p0_1209 "15"
check_first cl2 p0_1211 "1401MHz"
check_first cl2 p0_1215 "1536MB (Cache: 240KB)"
check_first cl2 p0_1192 "8"
check_first cl2 p0_1197 "1024 x 1024 x 64"
check_first cl2 p0_items1237 "dev 0"       # the GTX 480; the Tesla (type 5) is no GPU for the demos
check_first cl2 p0_enabled1237 1
check_first cl2 p0_items1238 ""
check_first cl2 p0_enabled1238 0
details=$(value cl2 details_gtx480)
for line in "- CL_DEVICE_NAME: GeForce GTX 480" "- CL_DEVICE_TYPE: GPU" "- CL_DEVICE_VENDOR_ID: 0x10DE" \
    "\\t- Number: 8" "\\t- cl_nv_pragma_unroll" "- CL_NV_DEVICE_COMPUTE_CAPABILITY_MAJOR: 2" \
    "- CL_NV_DEVICE_REGISTERS_PER_BLOCK: 32768" "- CL_NV_DEVICE_WARP_SIZE: 32" \
    "- CL_DEVICE_QUEUE_PROPERTIES:~\\t- CL_QUEUE_OUT_OF_ORDER_EXEC_MODE_ENABLE~\\t- CL_QUEUE_PROFILING_ENABLE" \
    "- CL_DEVICE_IMAGE3D_MAX_DEPTH: 2048~- CL_DEVICE_MAX_SAMPLERS: 16"; do
    [[ "~$details~" == *"~$line~"* ]] || fail "GTX 480 details: no '$line' in: $details"
done
check_first cl2 tesla_1199 "GPU"
check_first cl2 tesla_1209 "14"
check_first cl2 tesla_1211 "1147MHz"
details=$(value cl2 details_tesla)
[[ "~$details~" == *"~- CL_DEVICE_NAME: Tesla C2050~"* ]] || fail "Tesla details: $details"
[[ "~$details~" == *"~- CL_DEVICE_TYPE: GPU / DEFAULT~"* ]] || fail "Tesla type words: $details"
[[ "~$details~" == *"~- CL_DEVICE_QUEUE_PROPERTIES:~\\t- CL_QUEUE_PROFILING_ENABLE~- CL_DEVICE_IMAGE_SUPPORT"* ]] ||
    fail "Tesla queue properties: $details"
[[ "$details" != *CL_NV_* ]] || fail "Tesla details: NVIDIA lines without the extension"
check_first cl2 p1_1188 "OpenCL 1.1 ATI-Stream-v2.3 (451) FULL_PROFILE"
check_first cl2 p1_1195 "Number of CL devices: 3"
check_first cl2 p1_items1194 "1: Cypress | 2: Juniper | 3: Intel(R) Core(TM) i7 CPU 920 @ 2.67GHz"
check_first cl2 p1_1199 "GPU"
check_first cl2 p1_1209 "20"
check_first cl2 p1_1211 "850MHz"
check_first cl2 p1_items1237 "dev 0 | dev 1"
check_first cl2 p1_enabled1237 1
check_first cl2 p1_items1238 "dev 0"
check_first cl2 p1_enabled1238 1

ls "$SHOTS"/compute-machine-opencl.png "$SHOTS"/compute-cl2-second-platform.png > /dev/null
echo "compute pages end-to-end ok"
