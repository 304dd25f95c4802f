#!/usr/bin/env bash
# Frame rates of the raw-OpenGL demos and the OpenGL 2 demos under Wine, and
# how each frame's time splits between the GL driver and the framework's own
# work.
#
#   tools/bench-demos.sh [-b BUILD_DIR] [--seconds N] [--no-build]
#
# Every available demo runs once in quarvel.exe at 600 x 600 for --seconds
# (default 10) as a timed benchmark with its row logged: the torus, the
# triangle, the HDR depth-of-field and the instancing demos through their
# start options, the tessellation demo (which has
# none) through the main window's Start button driven by uidriver.exe. The
# demos run with QUARVEL_DEMO_PROFILE set, so each also records its frame
# loop's time and, inside it, the time from the start of drawing to the end
# of present (the GL driver's share: draw calls and swap); the rest of the
# loop is the framework's own work (timer reading, statistics, caption,
# bookkeeping). Prints one table: average, minimum and maximum FPS from
# bench_result.csv, then per frame the whole loop, the GL share and our own
# share in milliseconds and our share in percent.
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build/x86_64
SECONDS_RUN=10
BUILD_FIRST=1
usage() {
    sed -n '5p' "$0" | sed 's/^# *//; 1s/^/usage: /' >&2
    exit 2
}
while [ $# -gt 0 ]; do
    case "$1" in
    -b|--build) [ $# -ge 2 ] || usage; BUILD=$(cd "$2" && pwd); shift 2 ;;
    --seconds) [ $# -ge 2 ] || usage; SECONDS_RUN=$2; shift 2 ;;
    --no-build) BUILD_FIRST=0; shift ;;
    -h|--help) usage ;;
    *) echo "bench-demos: unknown option $1" >&2; usage ;;
    esac
done
case "$SECONDS_RUN" in ''|*[!0-9]*|0) echo "bench-demos: --seconds takes a positive whole number" >&2; exit 2 ;; esac
log() { printf 'bench-demos: %s\n' "$*" >&2; }

if [ "$BUILD_FIRST" = 1 ]; then
    [ -f "$BUILD/build.ninja" ] || "$ROOT/tools/build.sh" x86_64 >/dev/null || exit 1
    log "building quarvel and uidriver"
    cmake --build "$BUILD" --target quarvel uidriver uidriver_hook -- -j2 >/dev/null || { log "the build failed"; exit 1; }
fi
BIN=$BUILD/bin
for exe in quarvel.exe uidriver.exe; do
    [ -f "$BIN/$exe" ] || { log "$BIN/$exe is missing"; exit 1; }
done

RUN="$ROOT/tools/wine-run --prefix $BUILD/wineprefix"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export QUARVEL_DEMO_PROFILE=demo_profile.csv
unset QUARVEL_SIM_PROFILE
ms=$((SECONDS_RUN * 1000))
common="/bench_duration=$ms /bench_log_results /close_app_end_of_demo /demo_win_width=600 /demo_win_height=600"

for demo in torus triangle; do
    log "GL 3 $demo: $SECONDS_RUN s"
    $RUN "$BIN/quarvel.exe" /start_demo_gl3_$demo $common >/dev/null 2>&1 || log "$demo: quarvel.exe failed"
done
# OpenGL 2 demos on Nuvra: their "GL ms" also holds the demo's and Nuvra's
# own calls made while drawing.
for demo in gl2_hdr_dof gl2_gi; do
    log "GL 2 ${demo#gl2_}: $SECONDS_RUN s"
    $RUN "$BIN/quarvel.exe" /start_demo_$demo $common >/dev/null 2>&1 || log "$demo: quarvel.exe failed"
done
log "GL 4 tessellation: $SECONDS_RUN s"
cat > tess.script <<SCRIPT
start exe=$BIN/quarvel.exe cwd=$work args="$common"
wait-window title-contains=Brindlo timeout=60000
click id=1111
wait-dialog title="GL 4.x - Tessellation" timeout=20000
click id=1
wait-exit expect=0 timeout=$((ms + 60000))
SCRIPT
$RUN "$BIN/uidriver.exe" --timeout 30000 --script "$work/tess.script" >/dev/null 2>&1 || log "tessellation: the run failed"

# The particle, soft shadow, displacement, toon and simple torus demos (OpenGL
# 2 on Nuvra): their "GL ms" also holds the demo's and Nuvra's own calls made
# while drawing; tools/bench-gl2-demos.sh splits that time further.
for demo in point_sprite soft_shadows vtf toon simple_torus; do
    log "GL 2 $demo: $SECONDS_RUN s"
    $RUN "$BIN/quarvel.exe" /start_demo_gl2_$demo $common >/dev/null 2>&1 || log "$demo: quarvel.exe failed"
done

[ -f bench_result.csv ] || { log "no bench_result.csv was written"; exit 1; }
python3 - <<'PY'
import csv
rows = {}
with open("bench_result.csv", newline="") as f:
    for row in list(csv.reader(f))[1:]:
        rows[row[7]] = row
profile = {}
with open("demo_profile.csv") as f:
    for line in f:
        name, frames, loop_ms, gl_ms = line.strip().split(",")
        profile[name] = (int(frames), float(loop_ms), float(gl_ms))
print("%-22s %9s %7s %7s %8s | %10s %10s %10s %7s" % (
    "demo", "size", "avg FPS", "min FPS", "max FPS", "frame ms", "GL ms", "own ms", "own %"))
for name in ("GL4_Tessellation", "GL3_IlluminatedTorus", "GL3_TriangleOfDeath", "GL_HDR_DoF",
             "GL_GeometryInstancing"):
    if name not in rows:
        print("%-22s (no result)" % name)
        continue
    r = rows[name]
    frames, loop_ms, gl_ms = profile.get(name, (0, 0.0, 0.0))
    if frames:
        per, gl = loop_ms / frames, gl_ms / frames
        split = "%10.3f %10.3f %10.3f %6.2f%%" % (per, gl, per - gl, 100.0 * (per - gl) / per)
    else:
        split = "(no frames recorded)"
    print("%-22s %9s %7s %7s %8s | %s" % (name, r[9] + "x" + r[10], r[15], r[16], r[17], split))
# The particle, soft shadow, displacement, toon and simple torus demos.
for name in ("GL_PointSprite", "GL_SoftShadows", "GL_VertexTextureFetch", "GL_ToonShading", "GL_SimpleTorus"):
    if name not in rows:
        print("%-22s (no result)" % name)
        continue
    r = rows[name]
    frames, loop_ms, gl_ms = profile.get(name, (0, 0.0, 0.0))
    split = "(no frames recorded)"
    if frames:
        per, gl = loop_ms / frames, gl_ms / frames
        split = "%10.3f %10.3f %10.3f %6.2f%%" % (per, gl, per - gl, 100.0 * (per - gl) / per)
    print("%-22s %9s %7s %7s %8s | %s" % (name, r[9] + "x" + r[10], r[15], r[16], r[17], split))
PY
