#!/usr/bin/env bash
# Frame rates of the OpenGL 2 demos (drawn through Nuvra) under Wine on
# llvmpipe, and which code their frames spend the CPU in.
#
#   tools/bench-gl2-demos.sh [-b BUILD_DIR] [--seconds N] [--demos "a b ..."] [--no-build]
#
# Each demo runs once in quarvel.exe at 600 x 600 through its start option
# as a timed benchmark (--seconds, default 10) with its row logged and
# QUARVEL_DEMO_PROFILE set (frames and frame-loop time). While its frames
# run (recording starts 5 s after launch, past the start-up), perf samples
# the whole process tree; every sample is put in one of three bins by where
# the CPU was: our code (the program image: the demo, its framework and
# Nuvra, linked statically), the GL driver (Mesa's software rasteriser, its
# JIT-compiled shaders, the GL dispatch libraries) or the rest (kernel, C
# library, Wine). Prints one table: average, minimum and maximum FPS from
# bench_result.csv, mean frame time, and the three shares in percent.
# --demos takes start-option names without the prefix (default: furry_cube
# point_sprite soft_shadows toon simple_torus vtf; also hdr_dof, gi).
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build/x86_64
SECONDS_RUN=10
BUILD_FIRST=1
DEMOS="furry_cube point_sprite soft_shadows toon simple_torus vtf"
usage() {
    sed -n '5p' "$0" | sed 's/^# *//; 1s/^/usage: /' >&2
    exit 2
}
while [ $# -gt 0 ]; do
    case "$1" in
    -b|--build) [ $# -ge 2 ] || usage; BUILD=$(cd "$2" && pwd); shift 2 ;;
    --seconds) [ $# -ge 2 ] || usage; SECONDS_RUN=$2; shift 2 ;;
    --demos) [ $# -ge 2 ] || usage; DEMOS=$2; shift 2 ;;
    --no-build) BUILD_FIRST=0; shift ;;
    -h|--help) usage ;;
    *) echo "bench-gl2-demos: unknown option $1" >&2; usage ;;
    esac
done
case "$SECONDS_RUN" in ''|*[!0-9]*|0) echo "bench-gl2-demos: --seconds takes a positive whole number" >&2; exit 2 ;; esac
log() { printf 'bench-gl2-demos: %s\n' "$*" >&2; }
command -v perf >/dev/null || { log "perf is needed for the time split"; exit 1; }

if [ "$BUILD_FIRST" = 1 ]; then
    [ -f "$BUILD/build.ninja" ] || "$ROOT/tools/build.sh" x86_64 >/dev/null || exit 1
    log "building quarvel"
    cmake --build "$BUILD" --target quarvel -- -j2 >/dev/null || { log "the build failed"; exit 1; }
fi
EXE=$BUILD/bin/quarvel.exe
[ -f "$EXE" ] || { log "$EXE is missing"; exit 1; }
# Where the program image lies in the process: its preferred base (Wine
# loads an executable there) and its size.
read -r IMAGE_BASE IMAGE_SIZE < <(objdump -p "$EXE" 2>/dev/null | awk '/^ImageBase/ {b=$2} /^SizeOfImage/ {s=$2} END {print b, s}')
[ -n "${IMAGE_BASE:-}" ] || { log "cannot read the image base of $EXE"; exit 1; }

RUN="$ROOT/tools/wine-run --prefix $BUILD/wineprefix"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export QUARVEL_DEMO_PROFILE=demo_profile.csv
unset QUARVEL_SIM_PROFILE
ms=$((SECONDS_RUN * 1000 + 5000))
for demo in $DEMOS; do
    log "$demo: $SECONDS_RUN s"
    timeout $((SECONDS_RUN + 90)) perf record -q -F 499 -D 5000 -o "$demo.data" -- \
        $RUN "$EXE" "/start_demo_gl2_$demo" "/bench_duration=$ms" /bench_log_results /close_app_end_of_demo \
        /demo_win_width=600 /demo_win_height=600 >/dev/null 2>&1 || log "$demo: the run failed"
    perf script -i "$demo.data" -F ip,dso 2>/dev/null > "$demo.samples" || true
done

[ -f bench_result.csv ] || { log "no bench_result.csv was written"; exit 1; }
python3 - "$IMAGE_BASE" "$IMAGE_SIZE" $DEMOS <<'PY'
import csv, re, sys
base, size = int(sys.argv[1], 16), int(sys.argv[2], 16)
demos = sys.argv[3:]
names = {"furry_cube": "GL_Furry_Cube", "hdr_dof": "GL_HDR_DoF", "gi": "GL_GeometryInstancing",
         "soft_shadows": "GL_SoftShadows", "point_sprite": "GL_PointSprite", "vtf": "GL_VertexTextureFetch",
         "toon": "GL_ToonShading", "simple_torus": "GL_SimpleTorus"}
rows = {}
with open("bench_result.csv", newline="") as f:
    for row in csv.DictReader(f):
        rows[row["Test name"]] = row
profile = {}
try:
    for line in open("demo_profile.csv"):
        name, frames, loop_ms, gl_ms = line.strip().split(",")
        profile[name] = (int(frames), float(loop_ms))
except OSError:
    pass
driver = re.compile(r"swrast|gallium|JIT|LLVM|libGL|GLdispatch|opengl32|dri", re.I)
print("%-22s %9s %7s %7s %7s | %8s | %7s %7s %7s" % ("demo", "size", "avg FPS", "min FPS", "max FPS", "frame ms",
                                                    "ours %", "GL %", "rest %"))
for demo in demos:
    test = names.get(demo, demo)
    r = rows.get(test)
    if not r:
        print("%-22s (no result)" % test)
        continue
    frames, loop_ms = profile.get(test, (0, 0.0))
    per = "%8.2f" % (loop_ms / frames) if frames else "%8s" % "-"
    ours = gl = rest = 0
    try:
        for line in open(demo + ".samples"):
            p = line.split(None, 1)
            if not p:
                continue
            ip = int(p[0], 16)
            dso = p[1] if len(p) > 1 else ""
            if base <= ip < base + size:
                ours += 1
            elif driver.search(dso):
                gl += 1
            else:
                rest += 1
    except OSError:
        pass
    n = ours + gl + rest
    split = "%7.2f %7.1f %7.1f" % (100.0 * ours / n, 100.0 * gl / n, 100.0 * rest / n) if n else "(no samples)"
    print("%-22s %9s %7s %7s %7s | %s | %s" % (test, r["width"] + "x" + r["height"], r["AVG FPS"], r["MIN FPS"],
                                               r["MAX FPS"], per, split))
PY
