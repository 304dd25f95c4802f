# shellcheck shell=bash
# What every script test starts with, sourced as its first step after `set`:
#   source "$(dirname "$0")/e2e_lib.sh" "$@"     (the test's one argument: BUILD_DIR)
# Sets
#   BUILD     the build folder (absolute)      ROOT      the source tree
#   BIN       the programs under test          PROFILES  the stand-in profiles
#   RUN       tools/wine-run on the build's test prefix (a command line, used unquoted)
#   DRIVER    uidriver.exe                     SHOTS     where screenshots for people go
#   work      a scratch folder, removed on exit
# exports WINEPATH (the stand-in runtimes, unless already set) and leaves no
# simulation profile set. Helpers: fail, need_files, winepath_of, on_exit,
# drive, check, value, tab_click, export_facts; FACTS_FINAL (driver steps).
BUILD=$(cd "${1:?usage: $(basename "$0") BUILD_DIR}" && pwd)
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BIN=${QUARVEL_BIN:-$BUILD/bin}
PROFILES=${QUARVEL_PROFILES:-$ROOT/standins/profiles}
RUN="$ROOT/tools/wine-run --prefix $BUILD/wineprefix"
DRIVER="$BIN/uidriver.exe"
SHOTS=$BUILD/screenshots
mkdir -p "$SHOTS"
export WINEPATH=${WINEPATH:-$BUILD/standins}
unset QUARVEL_SIM_PROFILE QUARVEL_DEMO_PROFILE

# The main window's tab headers, left to right: the middle of each, in the
# window's client coordinates (the headers are about 16 pixels high).
MAIN_TABS=(GPU OpenGL CUDA OpenCL Vulkan Direct3D Tools About)
declare -A TAB_X=([GPU]=33 [OpenGL]=88 [CUDA]=140 [OpenCL]=188 [Vulkan]=240 [Direct3D]=294 [Tools]=345 [About]=395)
# tab_click NAME: the driver step that selects the main window's tab NAME.
tab_click() { echo "click-at x=${TAB_X[${1:?tab}]:?no tab $1} y=14 via=post"; }

work=$(mktemp -d)
e2e_exit_steps=()
# on_exit COMMAND: run COMMAND (a shell line) on exit, before the scratch
# folder goes; steps run in the order given, and a failing one stops none.
on_exit() { e2e_exit_steps+=("$1"); }
e2e_on_exit() {
    local step
    for step in "${e2e_exit_steps[@]}"; do
        eval "$step" || true
    done
    rm -rf "$work"
}
trap e2e_on_exit EXIT

fail() { echo "FAIL: $*"; exit 1; }
# need_files FILE...: each file exists, or the test fails naming it.
need_files() {
    local f
    for f in "$@"; do
        [ -f "$f" ] || fail "no $f"
    done
}
# winepath_of PATH: the Unix path as Wine's Z: drive spells it.
winepath_of() { echo "Z:${1//\//\\}"; }

# drive NAME STEPS [VAR=VALUE...]: uidriver.exe runs STEPS (one step a line)
# with the given environment, in the prefix DRIVE_PREFIX (the test prefix
# unless set), each step bounded to DRIVE_TIMEOUT ms (20000 unless set). Its
# output lands in $work/NAME.txt; a failing run prints it and fails the test.
# With SHOT_PREFIX set, the screenshots $work/NAME-*.bmp are kept as
# $SHOTS/$SHOT_PREFIX-NAME-*.png.
drive() {
    local name=$1 steps=$2 bmp
    shift 2
    echo "$(date +%T) $name"
    printf '%s\n' "$steps" > "$work/$name.script"
    if ! env "$@" "$ROOT/tools/wine-run" --prefix "${DRIVE_PREFIX:-$BUILD/wineprefix}" "$DRIVER" \
            --timeout "${DRIVE_TIMEOUT:-20000}" --script "$work/$name.script" \
            > "$work/$name.txt" 2> "$work/$name.err"; then
        cat "$work/$name.txt" "$work/$name.err"
        fail "$name: the driver failed"
    fi
    if [ -n "${SHOT_PREFIX:-}" ]; then
        for bmp in "$work/$name"-*.bmp; do
            [ -f "$bmp" ] && convert "$bmp" "$SHOTS/$SHOT_PREFIX-$(basename "${bmp%.bmp}").png"
        done
    fi
    return 0
}
# Driver steps, on the viewer's main window, that wait until the start-up
# probes have filled the GPU page's OpenGL, OpenCL, CUDA, Vulkan and Direct3D
# rows: the window appears before they end.
FACTS_FINAL="wait-text id=1035 not=... timeout=30000
wait-text id=1038 not=... timeout=30000
wait-text id=1040 not=... timeout=30000
wait-text id=1342 not=... timeout=30000
wait-text id=1344 not=... timeout=30000"
# export_facts SUFFIX [VAR=VALUE...]: with the given environment, pelicor's
# JSON into $work/pelicorSUFFIX.json and the viewer's headless report and XML
# into $work/reportSUFFIX.txt and .xml; either exiting non-zero fails the test.
export_facts() {
    local s=$1 rc=0
    shift
    env "$@" $RUN "$BIN/pelicor.exe" --json --no-cpu-speed > "$work/pelicor$s.json" 2> /dev/null || rc=$?
    [ "$rc" = 0 ] || fail "pelicor$s exited with $rc"
    env "$@" $RUN "$BIN/quarvel.exe" "/export_report=$(winepath_of "$work/report$s.txt")" \
        "/export_xml=$(winepath_of "$work/report$s.xml")" > /dev/null 2>&1 || rc=$?
    [ "$rc" = 0 ] || fail "headless export$s exited with $rc"
}
# check NAME KEY VALUE: the run NAME's output has the line KEY=VALUE.
check() { grep -qxF -- "$2=$3" "$work/$1.txt" || { cat "$work/$1.txt"; fail "$1: no line $2=$3"; }; }
# value NAME KEY: the first value of KEY in the run NAME's output.
value() { sed -n "s/^$2=//p" "$work/$1.txt" | head -1; }
