#!/usr/bin/env bash
# Writes the driver keys of a simulation profile's display devices into a Wine
# prefix, so that the engine's registry procedures read them as they would on a
# machine with that adapter.
#
#   tools/sim-registry.sh PROFILE [PREFIX]
#
# PROFILE is a path, a name from standins/profiles (nv-gtx480), or "all" for
# every shipped profile. PREFIX defaults to $QUARVEL_WINEPREFIX, else
# build/x86_64/wineprefix (created when missing).
#
# Each [display] section of the profile names its driver key in device_key
# ("\Registry\Machine\System\CurrentControlSet\Control\Video\{...}\0000"); its
# "value NAME = TYPE:DATA" lines are that key's values (format in
# standins/README.md). The key is deleted and written anew, so values a
# profile drops do not linger. A profile without [display] writes nothing.
#
# For simulation mode set QUARVEL_SIM_PROFILE to the profile's path and put
# build/x86_64/standins on WINEPATH (tools/run.sh --sim PROFILE does all three).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: tools/sim-registry.sh PROFILE [PREFIX]" >&2; exit 2; }

profiles=()
if [ "$1" = "all" ]; then
    profiles=("$ROOT"/standins/profiles/*.ini)
else
    p=$1
    [ -f "$p" ] || p=$ROOT/standins/profiles/${1%.ini}.ini
    [ -f "$p" ] || { echo "no such profile: $1" >&2; exit 2; }
    profiles=("$p")
fi
PREFIX=${2:-${QUARVEL_WINEPREFIX:-$ROOT/build/x86_64/wineprefix}}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 - "$tmp/display.reg" "${profiles[@]}" <<'PY' || exit 1
import sys

def sections(path):
    """The profile's sections as (name, [(key, value)]) in file order."""
    out = []
    for raw in open(path, encoding="utf-8"):
        line = raw.strip()
        if not line or line[0] in "#;":
            continue
        if line.startswith("[") and line.endswith("]"):
            out.append((line[1:-1].strip(), []))
        elif "=" in line and out:
            k, v = line.split("=", 1)
            out[-1][1].append((k.strip(), v.strip()))
    return out

def number(text):
    return int(text, 0)

def hexbytes(data):
    return ",".join("%02x" % b for b in data)

def reg_value(where, name, typed):
    kind, sep, data = typed.partition(":")
    if not sep:
        sys.exit(f"{where}: value {name!r} needs TYPE:DATA")
    quoted = '"%s"' % name.replace("\\", "\\\\").replace('"', '\\"')
    if kind == "sz":
        return '%s="%s"' % (quoted, data.replace("\\", "\\\\").replace('"', '\\"'))
    if kind == "dword":
        return "%s=dword:%08x" % (quoted, number(data) & 0xFFFFFFFF)
    if kind == "qword":
        return "%s=hex(b):%s" % (quoted, hexbytes((number(data) & (2**64 - 1)).to_bytes(8, "little")))
    if kind == "utf16":  # text as UTF-16 binary data, terminated, as drivers store it
        return "%s=hex:%s" % (quoted, hexbytes((data + "\0").encode("utf-16-le")))
    if kind == "hex":
        raw = bytes(int(b, 16) for b in data.replace(" ", "").split(",") if b)
        return "%s=hex:%s" % (quoted, hexbytes(raw))
    sys.exit(f"{where}: unknown value type {kind!r} (sz, dword, qword, utf16, hex)")

lines = ["REGEDIT4", ""]
for path in sys.argv[2:]:
    for name, values in sections(path):
        if name != "display":
            continue
        keys = dict(values)
        device_key = keys.get("device_key", "")
        at = device_key.find("System")
        if at < 0:
            continue  # no driver key: nothing to write
        key = "HKEY_LOCAL_MACHINE\\" + device_key[at:]
        lines += ["[-%s]" % key, "", "[%s]" % key]
        for k, v in values:
            if k.startswith("value "):
                lines.append(reg_value(path, k[len("value "):].strip(), v))
        lines.append("")
open(sys.argv[1], "w", newline="\r\n").write("\n".join(lines) + "\n")
PY

if grep -q '^\[HKEY' "$tmp/display.reg"; then
    # regedit reads the file through Wine's Z: drive.
    "$ROOT/tools/wine-run" --prefix "$PREFIX" regedit /S "Z:${tmp//\//\\}\\display.reg"
fi
