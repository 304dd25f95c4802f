#!/usr/bin/env bash
# The viewer's CUDA and OpenCL inventories on the simulated runtimes: each
# profile's facts (read here from the profile file itself) come back field by
# field, with the failure cases (cuInit or cuDeviceGet failing, missing entry
# points, no runtime), oversize texts cut to their fields and the 32-bit
# memory query wrapping where the 64-bit one does not.
#   test_compute_standins.sh BUILD_DIR
set -u
source "$(dirname "$0")/e2e_lib.sh" "$@"
SIM=""
on_exit '[ -z "$SIM" ] || "$ROOT/tools/wine-session" stop "$SIM" >/dev/null 2>&1'

fail=0
dump() {  # dump NAME PREFIX PROFILE [ENV...]
    local name=$1 prefix=$2 profile=$3
    shift 3
    if ! env "$@" QUARVEL_SIM_PROFILE="$profile" "$ROOT/tools/wine-run" --prefix "$prefix" \
            "$BIN/compute_inventory_dump.exe" >"$work/$name.json" 2>"$work/$name.err"; then
        echo "FAILED: dump $name"
        cat "$work/$name.err"
        fail=1
    fi
}

# CUDA: nvcuda.dll is found on WINEPATH (Wine has none of its own).
for p in cuda-gtx480 cuda-two-devices cuda-init-fails cuda-missing-entries cuda-device-get-fails; do
    dump "$p" "$BUILD/wineprefix" "$PROFILES/$p.ini" 
done
dump no-profile "$BUILD/wineprefix" ""

# OpenCL: the stand-in replaces Wine's own OpenCL.dll in a prefix of its own.
SIM=$("$ROOT/tools/opencl-standin-prefix.sh" "$BUILD" standins) || { echo "FAILED: stand-in prefix"; exit 1; }
"$ROOT/tools/wine-session" start "$SIM" >/dev/null 2>&1
for p in cl-two-platforms cl-oversize-texts cl-no-device-info cuda-gtx480; do
    dump "cl-$p" "$SIM" "$PROFILES/$p.ini" WINEDLLOVERRIDES="mscoree,mshtml=;opencl=n"
done
[ $fail = 0 ] || exit 1

python3 - "$work" "$PROFILES" <<'PY'
import json
import os
import sys

tmp, profiles = sys.argv[1], sys.argv[2]

def profile(name):
    """Sections of a profile file: [(section, {key: value})], in order."""
    sections = []
    for raw in open(os.path.join(profiles, name + ".ini"), encoding="utf-8"):
        line = raw.strip()
        if not line or line[0] in "#;":
            continue
        if line.startswith("["):
            sections.append((line[1:line.index("]")], {}))
        elif "=" in line:
            k, v = line.split("=", 1)
            sections[-1][1][k.strip()] = v.strip()
    return sections

def inv(name):
    return json.load(open(os.path.join(tmp, name + ".json"), encoding="utf-8"))

failures = []
def check(what, got, want):
    if got != want:
        failures.append("%s: got %r, want %r" % (what, got, want))

def camel(key):
    parts = key.split("_")
    return parts[0] + "".join(p[:1].upper() + p[1:] for p in parts[1:])

def ints(text):
    return [int(v.strip(), 0) for v in text.split(",")]

# ---------------------------------------------------------------- CUDA
def cuda_expected(values, missing):
    mb = int(values.get("total_mem_mb", "1024"))
    total = mb << 20
    e = {"name": values.get("name", "GeForce GPU")[:127], "totalMemBytes": total % (1 << 32),
         "totalMemBytes64": total if "cuDeviceTotalMem_v2" not in missing else total % (1 << 32)}
    cc = values.get("compute_capability", "1.0").split(".")
    e["computeMajor"], e["computeMinor"] = int(cc[0]), int(cc[1])
    if "cuDeviceGetProperties" not in missing:
        for key in ("max_threads_per_block", "shared_mem_per_block", "total_constant_memory", "simd_width",
                    "mem_pitch", "regs_per_block", "texture_align"):
            if key in values:
                e[camel(key)] = int(values[key])
        for key, field in (("max_threads_dim", "maxThreadsDim"), ("max_grid_size", "maxGridSize")):
            if key in values:
                e[field] = ints(values[key])
        if "clock_rate_khz" in values:
            e["clockRateKHz"] = int(values["clock_rate_khz"])
    else:
        e.update({"maxThreadsPerBlock": 0, "maxThreadsDim": [0, 0, 0], "clockRateKHz": 0})
    if "cuDeviceGetAttribute" not in missing:
        e["warpSize"] = int(values.get("warp_size", "32"))
        e["multiProcessorCount"] = int(values.get("multiprocessor_count", "1"))
        if "clock_rate_attribute" in values or "clock_rate_khz" in values:
            e["clockRateKHz"] = int(values.get("clock_rate_attribute", values.get("clock_rate_khz")))
    else:
        e.update({"warpSize": 0, "multiProcessorCount": 0})
    return e

for name in ("cuda-gtx480", "cuda-two-devices", "cuda-missing-entries"):
    sections = profile(name)
    cuda = dict(sections)["cuda"]
    missing = [m.strip() for m in cuda.get("missing", "").split(",") if m.strip()]
    devices = [v for s, v in sections if s == "cuda-device"]
    got = inv(name)["cudaDevices"]
    check(name + " device count", len(got), len(devices))
    for i, (values, dev) in enumerate(zip(devices, got)):
        for field, want in cuda_expected(values, missing).items():
            check("%s device %d %s" % (name, i, field), dev[field], want)
check("cuInit failing: devices", inv("cuda-init-fails")["cudaDevices"], [])
# cuDeviceGet refusing a device: its record stays zero-filled, the next one is read
refused, good = [v for s, v in profile("cuda-device-get-fails") if s == "cuda-device"]
got = inv("cuda-device-get-fails")["cudaDevices"]
check("cuDeviceGet failing: device count", len(got), 2)
if len(got) == 2:
    check("cuDeviceGet failing: refused device name", got[0]["name"], "")
    check("cuDeviceGet failing: refused device compute major", got[0]["computeMajor"], 0)
    for field, want in cuda_expected(good, []).items():
        check("cuDeviceGet failing: next device %s" % field, got[1][field], want)
check("no CUDA runtime: devices", inv("no-profile")["cudaDevices"], [])

# ---------------------------------------------------------------- OpenCL
special = {"max_clock_frequency": "maxClockMHz"}
def cl_check(name, label):
    sections = profile(name)
    platforms = [v for s, v in sections if s == "opencl-platform"]
    devices = [v for s, v in sections if s == "opencl-device"]
    got = inv(label)
    check(name + " module kept", got["openClModuleLoaded"], 1)
    check(name + " platform count", len(got["platforms"]), len(platforms))
    for pi, (pv, gp) in enumerate(zip(platforms, got["platforms"])):
        for key in ("name", "vendor", "version", "profile"):
            if key in pv:
                check("%s platform %d %s" % (name, pi, key), gp[key], pv[key][:127])
        check("%s platform %d extensions" % (name, pi), gp["extensions"],
              [e[:127] for e in pv.get("extensions", "").split()])
        mine = [d for d in devices if int(d.get("platform", "0")) == pi]
        check("%s platform %d devices" % (name, pi), gp["deviceCount"], len(mine))
        types = [int(d.get("type", "4"), 0) for d in mine]
        check("%s platform %d GPU count (type exactly 4)" % (name, pi), gp["gpuCount"], types.count(4))
        check("%s platform %d CPU count (type exactly 2)" % (name, pi), gp["cpuCount"], types.count(2))
        for di, (dv, gd) in enumerate(zip(mine, gp["devices"])):
            where = "%s %d/%d" % (name, pi, di)
            nv = "cl_nv_device_attribute_query" in dv.get("extensions", "").split()
            for key, text in dv.items():
                if key == "platform":
                    continue
                if key == "extensions":
                    check(where + " extensions", gd["extensions"], [e[:127] for e in text.split()])
                elif key == "max_work_item_sizes":
                    check(where + " " + key, gd["maxWorkItemSizes"], ints(text)[:3])
                elif key == "local_mem_type":
                    check(where + " " + key, gd["localMemTypeText"],
                          "Local (scratchpad)" if text == "local" else "Global")
                elif key == "execution_capabilities":
                    check(where + " native kernels", gd["nativeKernelSupported"], 1 if int(text, 0) & 2 else 0)
                elif key in ("error_correction_support", "image_support"):
                    check(where + " " + key, gd[camel(key)], 1 if text in ("yes", "1", "true", "on") else 0)
                elif key in ("name", "vendor", "version", "driver_version", "profile"):
                    check(where + " " + key, gd[camel(key)], text[:127])
                elif key.startswith("nv_") and not nv:
                    check(where + " " + key + " without the extension", gd[camel(key)], 0)
                else:
                    check(where + " " + key, gd[special.get(key, camel(key))], int(text, 0))
            if not nv:
                check(where + " NVIDIA compute capability", gd["nvComputeCapabilityMajor"], 0)

cl_check("cl-two-platforms", "cl-cl-two-platforms")
cl_check("cl-oversize-texts", "cl-cl-oversize-texts")
partial = inv("cl-cl-no-device-info")
check("no clGetDeviceInfo: device count", partial["platforms"][0]["deviceCount"], 1)
check("no clGetDeviceInfo: device name", partial["platforms"][0]["devices"][0]["name"], "")
check("no clGetDeviceInfo: platform name", partial["platforms"][0]["name"], "Partial Platform")
absent = inv("cl-cuda-gtx480")
check("no OpenCL runtime: platforms", absent["platforms"], [])
check("no OpenCL runtime: module", absent["openClModuleLoaded"], 0)
check("CUDA beside the OpenCL stand-in", len(absent["cudaDevices"]), 1)

if failures:
    print("\n".join(failures))
    print("0 passed, 1 failed")
    sys.exit(1)
print("1 passed, 0 failed")
PY
