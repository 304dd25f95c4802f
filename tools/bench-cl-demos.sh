#!/usr/bin/env bash
# The OpenCL demos' kernels against what clpeak measures on the same device.
#
#   tools/bench-cl-demos.sh [-b BUILD_DIR] [--runs N] [--seconds N] [--no-build]
#
# Under Wine, OpenCL.dll reaches the machine's OpenCL (here PoCL's CPU
# device). cl_kernel_bench.exe runs every demo's kernel alone with the demo's
# source, default size and work sizes (--runs timed runs after warm-up; each
# timed from enqueue to the end of the kernel) and reports its bytes and
# operations; clpeak (Debian's package, run natively on the same PoCL device
# in the same run) gives the device's global memory bandwidth and
# single-precision compute (the best of its vector widths). With --seconds
# above 0 each CPU demo also runs that long in quarvel.exe at 600 x 600 and
# its average FPS is read from bench_result.csv.
#
# Prints one table: per kernel the median and best time per frame, the
# effective throughput (bytes per second for the particle and deformer
# kernels, pixels and operations per second for Julia and post-processing)
# and its ratio to clpeak's figure, and the demo's frame rate.
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build/x86_64
RUNS=20
SECONDS_RUN=5
BUILD_FIRST=1
usage() {
    sed -n '4p' "$0" | sed 's/^# *//; 1s/^/usage: /' >&2
    exit 2
}
while [ $# -gt 0 ]; do
    case "$1" in
    -b|--build) [ $# -ge 2 ] || usage; BUILD=$(cd "$2" && pwd); shift 2 ;;
    --runs) [ $# -ge 2 ] || usage; RUNS=$2; shift 2 ;;
    --seconds) [ $# -ge 2 ] || usage; SECONDS_RUN=$2; shift 2 ;;
    --no-build) BUILD_FIRST=0; shift ;;
    -h|--help) usage ;;
    *) echo "bench-cl-demos: unknown option $1" >&2; usage ;;
    esac
done
for n in "$RUNS" "$SECONDS_RUN"; do
    case "$n" in ''|*[!0-9]*) echo "bench-cl-demos: --runs and --seconds take whole numbers" >&2; exit 2 ;; esac
done
log() { printf 'bench-cl-demos: %s\n' "$*" >&2; }

if [ "$BUILD_FIRST" = 1 ]; then
    [ -f "$BUILD/build.ninja" ] || "$ROOT/tools/build.sh" x86_64 >/dev/null || exit 1
    log "building quarvel and cl_kernel_bench"
    cmake --build "$BUILD" --target quarvel cl_kernel_bench opencl_kernels -- -j2 >/dev/null || { log "the build failed"; exit 1; }
fi
BIN=$BUILD/bin
for f in quarvel.exe cl_kernel_bench.exe media/qjulia_kernel.cl; do
    [ -f "$BIN/$f" ] || { log "$BIN/$f is missing"; exit 1; }
done
RUN="$ROOT/tools/wine-run --prefix $BUILD/wineprefix"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
unset QUARVEL_SIM_PROFILE QUARVEL_DEMO_PROFILE

if command -v clpeak >/dev/null; then
    log "clpeak: global memory bandwidth and single-precision compute"
    clpeak --global-bandwidth --compute-sp > clpeak.txt 2>&1 || log "clpeak failed"
else
    log "clpeak is not installed (apt-get install clpeak): no ratios"
    : > clpeak.txt
fi
log "the demos' kernels ($RUNS runs each)"
$RUN "$BIN/cl_kernel_bench.exe" --runs="$RUNS" > kernels.csv 2> kernels.err || { cat kernels.err >&2; log "cl_kernel_bench failed"; exit 1; }

if [ "$SECONDS_RUN" -gt 0 ]; then
    ms=$((SECONDS_RUN * 1000))
    for demo in particles julia postfx deformer; do
        log "CPU $demo in quarvel.exe: $SECONDS_RUN s"
        $RUN "$BIN/quarvel.exe" /start_demo_cl_$demo /cl_cpu /cl_duration=$ms /cl_log_results /close_app_end_of_demo \
            /demo_win_width=600 /demo_win_height=600 >/dev/null 2>&1 || log "$demo: quarvel.exe failed"
    done
fi

python3 - <<'PY'
import csv, os, re
peak = open("clpeak.txt", errors="replace").read()
def best(section):
    m = re.search(section + r".*?\n((?:\s+\w+\s*:\s*[0-9.]+\n)+)", peak, re.S)
    return max(float(v) for v in re.findall(r":\s*([0-9.]+)", m.group(1))) if m else None
bandwidth = best(r"Global memory bandwidth \(GBPS\)")
compute = best(r"Single-precision compute \(GFLOPS\)")
rows = list(csv.reader(open("kernels.csv")))
device = rows[0][1]
kernels = {r[0]: r for r in rows[2:]}
note = ""
fps = {}
if os.path.exists("bench_result.csv"):
    for r in list(csv.reader(open("bench_result.csv", newline="")))[1:]:
        fps[r[7]] = r[15]
demo_of = {"particles": "CL_Particles", "julia": "CL_Julia4D", "postfx": "CL_PostFX", "postfx_local": None,
           "deformer": "CL_SurfaceDeformer(X=511_Z=511_sin=0)"}
print("OpenCL device: %s" % device)
print("clpeak on the same device: global memory bandwidth %s GB/s, single-precision compute %s GFLOP/s (best vector width)"
      % (bandwidth if bandwidth is not None else "n/a", compute if compute is not None else "n/a"))
print()
print("%-13s %9s %9s %-24s %-14s %8s %9s" % ("kernel", "median ms", "best ms", "throughput (median/best)", "vs clpeak", "ratio", "demo FPS"))
for name, r in kernels.items():
    median, low, items, bytes_, ops = float(r[1]), float(r[2]), float(r[3]), float(r[4]), float(r[5])
    if name in ("particles", "deformer"):
        a, b = bytes_ / median / 1e6, bytes_ / low / 1e6
        through = "%.2f / %.2f GB/s" % (a, b)
        ref, ratio = ("%.2f GB/s" % bandwidth, "%.0f%%/%.0f%%" % (100 * a / bandwidth, 100 * b / bandwidth)) if bandwidth else ("n/a", "")
    else:
        a, b = ops / median / 1e6, ops / low / 1e6
        through = "%.2f / %.2f GFLOP/s" % (a, b)
        ref, ratio = ("%.2f GFLOP/s" % compute, "%.0f%%/%.0f%%" % (100 * a / compute, 100 * b / compute)) if compute else ("n/a", "")
        through += " (%.2f Mpix/s)" % (items / median / 1e3)
    if name == "particles":
        # the 32-byte records move through the caches whole: read, and
        # written back for the velocity
        lines = bytes_ / 36.0 * 80.0
        note = "particles: counted by cache lines (80 bytes a particle): %.2f / %.2f GB/s" % (lines / median / 1e6, lines / low / 1e6)
        if bandwidth:
            note += ", %.0f%% / %.0f%% of clpeak" % (100 * lines / median / 1e6 / bandwidth, 100 * lines / low / 1e6 / bandwidth)
    demo = demo_of.get(name)
    print("%-13s %9.2f %9.2f %-24s %-14s %8s %9s" % (name, median, low, through, ref, ratio, fps.get(demo, "-") if demo else "-"))
if note:
    print()
    print(note)
PY
