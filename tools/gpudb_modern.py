#!/usr/bin/env python3
"""The modern GPU tables (engine/gpudb/modern/*.csv): checker and generator.

    gpudb_modern.py check CSV...          check the files, print every fault
    gpudb_modern.py generate OUT.inc CSV...  check, then write the engine's table

The rules are those of engine/gpudb/modern/FORMAT.md: the fixed header, hex
forms, unique keys (vendor, device, revision, subsystem), ranges, the known
memory types, non-empty name, chip and source. Every fault is printed as
"file:line: what" and the exit code is 1, so a bad row stops the build at the
line to correct. The output is C++ initialisers of ModernGpuRow
(engine/gpudb/GpuDbModern.h), one per row, each after a comment naming its
file and line.
"""
import csv
import os
import re
import sys

HEADER = ["vendor", "device", "revision", "subsys_vendor", "subsys_device", "name", "chip",
          "architecture", "shaders", "tmus", "rops", "bus_width", "memory_type", "tdp_w", "year",
          "source"]
MEMORY_TYPES = ["DDR3", "DDR4", "DDR5", "GDDR5", "GDDR5X", "GDDR6", "GDDR6X", "GDDR7", "HBM", "HBM2",
                "HBM2e", "HBM3", "LPDDR4X", "LPDDR5", "LPDDR5X", "System"]
# The maker of each file and the name its products start with.
MAKERS = {"nvidia.csv": ("10DE", "NVIDIA "), "amd.csv": ("1002", "AMD "), "intel.csv": ("8086", "Intel ")}
# Inclusive ranges of the numeric columns (empty: nobody publishes the figure).
RANGES = {"shaders": (1, 65536), "tmus": (1, 4096), "rops": (1, 1024), "bus_width": (32, 8192),
          "tdp_w": (1, 1500)}
YEARS = (2012, 2026)
HEX4 = re.compile(r"[0-9A-F]{4}")
HEX2 = re.compile(r"[0-9A-F]{2}")
# Texts compiled into the engine: printable ASCII, so that every page, the
# report and the XML show them the same way.
PRINTABLE = re.compile(r"[\x20-\x7E]*")
# Lengths of the engine's fields (GpuDbInfo) less the terminating zero.
TEXT_LIMITS = {"name": 127, "chip": 63, "architecture": 31}


def check_file(path, rows, keys, faults):
    """Appends the file's rows (dicts with 'where') to rows, its faults to faults."""
    base = os.path.basename(path)
    maker = MAKERS.get(base)
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        faults.append("%s: cannot read: %s" % (path, e.strerror))
        return
    if data.startswith(b"\xef\xbb\xbf"):
        faults.append("%s:1: byte-order mark (UTF-8 without one)" % path)
        return
    if b"\r" in data:
        line = data[:data.index(b"\r")].count(b"\n") + 1
        faults.append("%s:%d: CR in the file (LF line ends only)" % (path, line))
        return
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        faults.append("%s:%d: not UTF-8" % (path, data[:e.start].count(b"\n") + 1))
        return
    reader = csv.reader(text.splitlines(keepends=True), strict=True)
    try:
        header = next(reader, None)
        if header != HEADER:
            faults.append("%s:1: header must be: %s" % (path, ",".join(HEADER)))
            return
        start = reader.line_num + 1
        for fields in reader:
            where = "%s:%d" % (path, start)
            start = reader.line_num + 1
            if not fields:
                faults.append("%s: empty line" % where)
                continue
            check_row(where, fields, maker, rows, keys, faults)
    except csv.Error as e:
        faults.append("%s:%d: %s" % (path, reader.line_num, e))


def check_row(where, fields, maker, rows, keys, faults):
    if len(fields) != len(HEADER):
        faults.append("%s: %d fields, %d wanted" % (where, len(fields), len(HEADER)))
        return
    r = dict(zip(HEADER, fields))
    bad = []
    for col in ("vendor", "device"):
        if not HEX4.fullmatch(r[col]):
            bad.append("%s '%s' is not 4 upper-case hex digits" % (col, r[col]))
    if maker and r["vendor"] != maker[0]:
        bad.append("vendor %s in the file of %s" % (r["vendor"], maker[0]))
    if r["revision"] and not HEX2.fullmatch(r["revision"]):
        bad.append("revision '%s' is not 2 upper-case hex digits or empty" % r["revision"])
    sv, sd = r["subsys_vendor"], r["subsys_device"]
    if bool(sv) != bool(sd):
        bad.append("subsys_vendor and subsys_device: both or neither")
    for col in ("subsys_vendor", "subsys_device"):
        if r[col] and not HEX4.fullmatch(r[col]):
            bad.append("%s '%s' is not 4 upper-case hex digits" % (col, r[col]))
    for col in ("name", "chip", "source"):
        if not r[col].strip():
            bad.append("%s is empty" % col)
    for col, limit in TEXT_LIMITS.items():
        if not PRINTABLE.fullmatch(r[col]):
            bad.append("%s holds characters other than printable ASCII" % col)
        if len(r[col]) > limit:
            bad.append("%s longer than %d characters" % (col, limit))
    if maker and r["name"] and not r["name"].startswith(maker[1]):
        bad.append("name must start with '%s'" % maker[1])
    for col, (lo, hi) in RANGES.items():
        v = r[col]
        if v and (not re.fullmatch(r"[0-9]+", v) or not lo <= int(v) <= hi):
            bad.append("%s '%s' is not an integer from %d to %d" % (col, v, lo, hi))
    if not re.fullmatch(r"[0-9]{4}", r["year"]) or not YEARS[0] <= int(r["year"]) <= YEARS[1]:
        bad.append("year '%s' is not from %d to %d" % (r["year"], YEARS[0], YEARS[1]))
    if r["memory_type"] and r["memory_type"] not in MEMORY_TYPES:
        bad.append("memory_type '%s' is not one of %s" % (r["memory_type"], ", ".join(MEMORY_TYPES)))
    key = (r["vendor"], r["device"], r["revision"], sv, sd)
    if not bad and key in keys:
        bad.append("same vendor, device, revision and subsystem as %s" % keys[key])
    if bad:
        faults.extend("%s: %s" % (where, b) for b in bad)
        return
    keys[key] = where
    r["where"] = where
    rows.append(r)


def check(paths):
    rows, keys, faults = [], {}, []
    for p in paths:
        check_file(p, rows, keys, faults)
    return rows, faults


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def c_int(text, empty):
    return str(int(text)) if text else empty


def render(rows, paths):
    out = ["// Generated by tools/gpudb_modern.py from %s: do not edit, correct the CSV files."
           % ", ".join("engine/gpudb/modern/" + os.path.basename(p) for p in paths)]
    for r in rows:
        where = r["where"]
        where = "engine/gpudb/modern/" + os.path.basename(where.rsplit(":", 1)[0]) + ":" + where.rsplit(":", 1)[1]
        out.append("// %s" % where)
        out.append("{0x%s, 0x%s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s}," % (
            r["vendor"], r["device"],
            "0x" + r["revision"] if r["revision"] else "-1",
            "0x" + r["subsys_vendor"] if r["subsys_vendor"] else "-1",
            "0x" + r["subsys_device"] if r["subsys_device"] else "-1",
            c_string(r["name"]), c_string(r["chip"]), c_string(r["architecture"]),
            c_int(r["shaders"], "0"), c_int(r["tmus"], "0"), c_int(r["rops"], "0"),
            c_int(r["bus_width"], "0"), c_string(r["memory_type"]), c_int(r["tdp_w"], "0"),
            c_int(r["year"], "0")))
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) >= 2 and argv[0] == "check":
        paths, out = argv[1:], None
    elif len(argv) >= 3 and argv[0] == "generate":
        out, paths = argv[1], argv[2:]
    else:
        sys.stderr.write(__doc__)
        return 2
    rows, faults = check(paths)
    for f in faults:
        sys.stderr.write(f + "\n")
    if faults:
        sys.stderr.write("%d fault(s) in the modern GPU tables\n" % len(faults))
        return 1
    if out is None:
        print("%d rows, no faults" % len(rows))
        return 0
    text = render(rows, paths)
    with open(out + ".tmp", "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(out + ".tmp", out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
