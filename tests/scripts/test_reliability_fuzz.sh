#!/usr/bin/env bash
# Bounded fuzzing of the viewer's inputs and writers:
#  - natively with the address and undefined-behaviour sanitizers
#    (tests/fuzz/viewer_inputs_fuzz.cpp): the HTTP answer readers and the
#    client's reading loop, the command-line option table, the stand-ins'
#    profile reader; (tests/fuzz/opencl_inventory_fuzz.cpp) the OpenCL
#    inventory and build-log reader over in-memory runtimes answering at
#    random (RELIABILITY_FUZZ_OPENCL_RUNS runtimes, default 1000);
#    (tests/fuzz/pciids_fuzz.cpp) the engine's PCI ID list reader over
#    generated lists and random bytes;
#  - the registry import writer of tools/sim-registry.sh over random profiles
#    (tests/fuzz/sim_registry_fuzz.py);
#  - the XML export and the benchmark CSV as properties, under Wine
#    (writer_samples.exe): random texts in code pages 1252, 1251 and 932 give
#    documents Python's XML parser accepts with every text read back as the
#    code page spells it, and rows the csv module reads back byte for byte.
#   test_reliability_fuzz.sh <build dir>   (RELIABILITY_FUZZ_SECONDS, default 15)
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
SRC=$ROOT
SECONDS_BUDGET=${RELIABILITY_FUZZ_SECONDS:-15}
CXX_NATIVE=${CXX_NATIVE:-g++}
command -v "$CXX_NATIVE" >/dev/null || fail "no native C++ compiler ($CXX_NATIVE)"
need_files "$BIN/writer_samples.exe"
OUT=$BUILD/fuzz
mkdir -p "$OUT"

# ---- native, sanitized: one object per source, rebuilt when it or a header changed
FLAGS=(-std=c++17 -O1 -g -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
       -DCL_TARGET_OPENCL_VERSION=100 -I "$SRC/viewer" -I "$SRC/standins/common" -I "$SRC/tests/support"
       -I "$SRC/engine" -I "$SRC/tests/fuzz/native")
newest_header=$(ls -t "$SRC"/viewer/*.h "$SRC"/viewer/net/*.h "$SRC"/standins/common/*.h "$SRC"/tests/support/*.h \
    "$SRC"/engine/opencl/*.h "$SRC"/engine/core/TextField.h "$SRC"/engine/opengl/ExtensionText.h \
    "$SRC"/engine/gpudb/PciIds.h | head -1)
# native_build PROGRAM SOURCE...: links PROGRAM in the fuzz folder.
native_build() {
    local program=$1 objects=() src obj
    shift
    for src in "$@"; do
        obj=$OUT/${program}_$(basename "${src%.cpp}").o
        objects+=("$obj")
        if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ "$newest_header" -nt "$obj" ]; then
            "$CXX_NATIVE" "${FLAGS[@]}" -c "$src" -o "$obj"
        fi
    done
    "$CXX_NATIVE" "${FLAGS[@]}" "${objects[@]}" -o "$OUT/$program"
}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
native_build viewer_inputs_fuzz "$SRC/tests/fuzz/viewer_inputs_fuzz.cpp" "$SRC/viewer/CommandLine.cpp" \
    "$SRC/viewer/ViewerSettings.cpp" "$SRC/viewer/net/HttpText.cpp" "$SRC/standins/common/SimProfile.cpp"
"$OUT/viewer_inputs_fuzz" "$SECONDS_BUDGET" 20261213 || fail "viewer_inputs_fuzz"

# ---- the OpenCL inventory and build-log reader over random runtimes
native_build opencl_inventory_fuzz "$SRC/tests/fuzz/opencl_inventory_fuzz.cpp" "$SRC/tests/support/FakeOpenCl.cpp" \
    "$SRC/engine/opencl/ClApi.cpp" "$SRC/engine/opencl/ClInventory.cpp" "$SRC/engine/core/TextField.cpp" \
    "$SRC/engine/opengl/ExtensionText.cpp"
"$OUT/opencl_inventory_fuzz" "${RELIABILITY_FUZZ_OPENCL_RUNS:-1000}" 20261213 || fail "opencl_inventory_fuzz"

# ---- the PCI ID list reader
native_build pciids_fuzz "$SRC/tests/fuzz/pciids_fuzz.cpp" "$SRC/engine/gpudb/PciIds.cpp"
"$OUT/pciids_fuzz" "$SECONDS_BUDGET" 20261213 || fail "pciids_fuzz"

# ---- the registry import writer
python3 "$SRC/tests/fuzz/sim_registry_fuzz.py" 4 20261213 || fail "sim_registry_fuzz"

# ---- the writers as properties
$RUN "$BIN/writer_samples.exe" "$(winepath_of "$work")" 240 20261213 ||
    fail "writer_samples.exe"
python3 - "$work" <<'PY' || fail "the XML or CSV writer"
import csv, glob, os, sys
import xml.etree.ElementTree as ET

work = sys.argv[1]

def decode(raw, page):
    """The text as Windows reads it in that code page, or None where Python's
    codec and Windows may differ (bytes the code page leaves undefined)."""
    try:
        return raw.decode("cp%d" % page)
    except UnicodeDecodeError:
        if page in (1252, 1251):  # undefined single bytes map to U+0080..U+00FF
            return "".join(bytes([b]).decode("cp%d" % page, errors="ignore") or chr(b) for b in raw)
        return None

def as_xml_keeps(text):
    # The control characters XML 1.0 cannot hold become "?"; tab, CR and LF stay.
    return "".join("?" if (ord(c) < 0x20 and c not in "\t\r\n") or c in "\ufffe\uffff" else c for c in text)

docs = sorted(glob.glob(os.path.join(work, "xml-*.xml")))
assert len(docs) == 240, len(docs)
compared = 0
for path in docs:
    data = open(path, "rb").read()
    assert data.startswith(b'<?xml version="1.0" encoding="ISO-8859-1"'), path
    root = ET.fromstring(data)  # raises on a document that is not well-formed
    seen = set()
    for el in root.iter():
        seen.update(el.attrib.values())
        if el.text:
            seen.add(el.text)
    lines = open(path[:-4] + ".txt").read().split("\n")
    page = int(lines[0])
    for h in lines[1:8]:
        raw = b"" if h == "-" else bytes.fromhex(h)
        text = decode(raw, page)
        if text is None or not text:
            continue
        want = as_xml_keeps(text)
        # the extension list quotes the name: either form counts
        assert want in seen or any(want in s for s in seen), (path, page, raw, want)
        compared += 1

rows = list(csv.reader(open(os.path.join(work, "bench.csv"), newline="", encoding="latin-1")))
expected = [line.split(" ") for line in open(os.path.join(work, "csv.txt")).read().split("\n") if line]
assert len(rows) == 1 + len(expected), (len(rows), len(expected))
for row, want in zip(rows[1:], expected):
    want = [("" if h == "-" else bytes.fromhex(h).decode("latin-1")) for h in want]
    got = [row[0], row[1], row[2], row[6], row[7]]
    assert len(row) == 19 and got == want, (row, want)
print("fuzz writers: %d XML documents (%d texts read back), %d CSV rows read back exactly" %
      (len(docs), compared, len(expected)))
PY
echo "reliability fuzz ok"
