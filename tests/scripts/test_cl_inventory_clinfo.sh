#!/usr/bin/env bash
# The viewer's OpenCL inventory, taken under Wine through Wine's OpenCL.dll,
# holds for every device field what clinfo reports natively for the same
# runtime (platform 0, device 0 on both sides, same platform and device
# counts). Skipped (exit 0) when clinfo is not installed or finds no
# platform.
#   test_cl_inventory_clinfo.sh BUILD_DIR
set -u
source "$(dirname "$0")/e2e_lib.sh" "$@"

if ! command -v clinfo >/dev/null 2>&1; then
    echo "SKIPPED: clinfo is not installed"
    exit 0
fi
clinfo --raw -a >"$work/clinfo.txt" 2>"$work/clinfo.err"
# No CUDA profile: only the OpenCL side matters here.
if ! QUARVEL_SIM_PROFILE= "$ROOT/tools/wine-run" --prefix "$BUILD/wineprefix" "$BIN/compute_inventory_dump.exe" \
        >"$work/inventory.json" 2>"$work/inventory.err"; then
    echo "FAILED: compute_inventory_dump.exe"
    cat "$work/inventory.err"
    exit 1
fi

python3 - "$work/inventory.json" "$work/clinfo.txt" <<'PY'
import json
import re
import sys

ours = json.load(open(sys.argv[1], encoding="utf-8"))
platforms = []      # clinfo's platforms: {param: value}, with "devices": [{param: value}]
line_re = re.compile(r"^(?:\[(?P<tag>[^\]/]+)/(?P<dev>[^\]]+)\])?\s*(?P<key>#?[A-Z_]+[A-Z0-9_]*)\s*(?P<value>.*)$")
tags = {}
for raw in open(sys.argv[2], encoding="utf-8", errors="replace"):
    line = raw.rstrip("\n")
    m = line_re.match(line)
    if not m or not line.strip():
        continue
    tag, dev, key, value = m.group("tag"), m.group("dev"), m.group("key"), m.group("value").strip()
    if tag is None:
        if key == "CL_PLATFORM_NAME":
            platforms.append({"devices": []})
        if platforms:
            platforms[-1][key] = value
        continue
    if tag not in tags:
        # A platform's block starts with its name; other blocks (the ICD
        # loader's) are not platforms.
        if dev != "*" or key != "CL_PLATFORM_NAME" or len(tags) >= len(platforms):
            continue
        tags[tag] = len(tags)
    p = platforms[tags[tag]]
    if dev == "*":
        p["tag-" + key] = value
        continue
    d = int(dev)
    while len(p["devices"]) <= d:
        p["devices"].append({})
    p["devices"][d][key] = value

if not platforms or not platforms[0]["devices"]:
    print("SKIPPED: clinfo finds no OpenCL device")
    sys.exit(0)

failures = []
def check(what, got, want):
    if got != want:
        failures.append("%s: ours %r, clinfo %r" % (what, got, want))

check("platform count", len(ours["platforms"]), len(platforms))
op, cp = ours["platforms"][0], platforms[0]
check("device count", op["deviceCount"], len(cp["devices"]))
for field, param in (("name", "CL_PLATFORM_NAME"), ("vendor", "CL_PLATFORM_VENDOR"),
                     ("version", "CL_PLATFORM_VERSION"), ("profile", "CL_PLATFORM_PROFILE")):
    check("platform " + field, op[field], cp[param][:127])
# Wine's OpenCL.dll hides the extensions whose entry points it cannot pass
# on (the ICD loader's cl_khr_icd among them): ours must be a subset, in order.
native_platform_ext = cp["CL_PLATFORM_EXTENSIONS"].split()
check("platform extensions (subset, in order)", op["extensions"],
      [e for e in native_platform_ext if e in op["extensions"]])

od, cd = op["devices"][0], cp["devices"][0]
def num(param):
    return int(cd[param].split()[0], 0)
def flags(param, names):
    words = [w.strip() for w in cd[param].split("|") if w.strip()]
    return sum(bit for name, bit in names.items() if name in words)
def truth(param):
    return 1 if cd[param] == "CL_TRUE" else 0

texts = {"name": "CL_DEVICE_NAME", "vendor": "CL_DEVICE_VENDOR", "version": "CL_DEVICE_VERSION",
         "driverVersion": "CL_DRIVER_VERSION", "profile": "CL_DEVICE_PROFILE"}
for field, param in texts.items():
    check(field, od[field], cd[param][:127])
check("type", od["type"], flags("CL_DEVICE_TYPE", {"CL_DEVICE_TYPE_DEFAULT": 1, "CL_DEVICE_TYPE_CPU": 2,
                                                    "CL_DEVICE_TYPE_GPU": 4, "CL_DEVICE_TYPE_ACCELERATOR": 8}))
numbers = {
    "vendorId": "CL_DEVICE_VENDOR_ID", "maxComputeUnits": "CL_DEVICE_MAX_COMPUTE_UNITS",
    "maxClockMHz": "CL_DEVICE_MAX_CLOCK_FREQUENCY", "maxWorkItemDimensions": "CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS",
    "maxWorkGroupSize": "CL_DEVICE_MAX_WORK_GROUP_SIZE", "addressBits": "CL_DEVICE_ADDRESS_BITS",
    "maxMemAllocSize": "CL_DEVICE_MAX_MEM_ALLOC_SIZE", "globalMemSize": "CL_DEVICE_GLOBAL_MEM_SIZE",
    "maxParameterSize": "CL_DEVICE_MAX_PARAMETER_SIZE",
    "globalMemCachelineSize": "CL_DEVICE_GLOBAL_MEM_CACHELINE_SIZE",
    "globalMemCacheSize": "CL_DEVICE_GLOBAL_MEM_CACHE_SIZE", "localMemSize": "CL_DEVICE_LOCAL_MEM_SIZE",
    "maxConstantBufferSize": "CL_DEVICE_MAX_CONSTANT_BUFFER_SIZE",
    "maxReadImageArgs": "CL_DEVICE_MAX_READ_IMAGE_ARGS", "maxWriteImageArgs": "CL_DEVICE_MAX_WRITE_IMAGE_ARGS",
    "image2dMaxWidth": "CL_DEVICE_IMAGE2D_MAX_WIDTH", "image2dMaxHeight": "CL_DEVICE_IMAGE2D_MAX_HEIGHT",
    "image3dMaxWidth": "CL_DEVICE_IMAGE3D_MAX_WIDTH", "image3dMaxHeight": "CL_DEVICE_IMAGE3D_MAX_HEIGHT",
    "image3dMaxDepth": "CL_DEVICE_IMAGE3D_MAX_DEPTH", "maxSamplers": "CL_DEVICE_MAX_SAMPLERS",
    "preferredVectorWidthChar": "CL_DEVICE_PREFERRED_VECTOR_WIDTH_CHAR",
    "preferredVectorWidthShort": "CL_DEVICE_PREFERRED_VECTOR_WIDTH_SHORT",
    "preferredVectorWidthInt": "CL_DEVICE_PREFERRED_VECTOR_WIDTH_INT",
    "preferredVectorWidthLong": "CL_DEVICE_PREFERRED_VECTOR_WIDTH_LONG",
    "preferredVectorWidthFloat": "CL_DEVICE_PREFERRED_VECTOR_WIDTH_FLOAT",
    "preferredVectorWidthDouble": "CL_DEVICE_PREFERRED_VECTOR_WIDTH_DOUBLE",
}
for field, param in numbers.items():
    check(field, od[field], num(param))
check("maxWorkItemSizes", od["maxWorkItemSizes"], [int(v) for v in cd["CL_DEVICE_MAX_WORK_ITEM_SIZES"].split()[:3]])
check("errorCorrectionSupport", od["errorCorrectionSupport"], truth("CL_DEVICE_ERROR_CORRECTION_SUPPORT"))
check("imageSupport", od["imageSupport"], truth("CL_DEVICE_IMAGE_SUPPORT"))
check("localMemTypeText", od["localMemTypeText"],
      "Local (scratchpad)" if cd["CL_DEVICE_LOCAL_MEM_TYPE"] == "CL_LOCAL" else "Global")
queue_param = "CL_DEVICE_QUEUE_PROPERTIES" if "CL_DEVICE_QUEUE_PROPERTIES" in cd else "CL_DEVICE_QUEUE_ON_HOST_PROPERTIES"
check("queueProperties", od["queueProperties"],
      flags(queue_param, {"CL_QUEUE_OUT_OF_ORDER_EXEC_MODE_ENABLE": 1, "CL_QUEUE_PROFILING_ENABLE": 2}))
# Wine's OpenCL.dll takes CL_EXEC_NATIVE_KERNEL out of the execution
# capabilities (a native kernel would be a Windows function the host runtime
# cannot call), so under Wine the flag is 0 whatever the runtime says.
native = 1 if "CL_EXEC_NATIVE_KERNEL" in cd["CL_DEVICE_EXECUTION_CAPABILITIES"] else 0
print("native kernels: runtime %d, through Wine %d" % (native, od["nativeKernelSupported"]))
check("nativeKernelSupported (masked by Wine)", od["nativeKernelSupported"], 0)
check("extensions", od["extensions"], [e[:127] for e in cd["CL_DEVICE_EXTENSIONS"].split()])
nv = "cl_nv_device_attribute_query" in od["extensions"]
for field in ("nvComputeCapabilityMajor", "nvWarpSize"):
    if not nv:
        check(field + " without the extension", od[field], 0)

print("clinfo: %s | %s | %d extensions" % (cp["CL_PLATFORM_NAME"], cd["CL_DEVICE_NAME"],
                                           len(cd["CL_DEVICE_EXTENSIONS"].split())))
print("compared %d device fields" % (len(texts) + len(numbers) + 8))
if failures:
    print("\n".join(failures))
    print("0 passed, 1 failed")
    sys.exit(1)
print("1 passed, 0 failed")
PY
