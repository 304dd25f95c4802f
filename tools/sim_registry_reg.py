#!/usr/bin/env python3
"""The registry import file of tools/sim-registry.sh: the [display] sections
of simulation profiles as a REGEDIT4 document.

    sim_registry_reg.py OUT.reg PROFILE...

Profiles are read by the same rules as the stand-ins' reader
(standins/common/SimProfile.cpp): blanks, tabs and CRs around lines, names
and values are dropped; "#" and ";" start comment lines; "[name]" starts a
section; "key = value" lines belong to the section above. A profile the
stand-ins would refuse, or a value that cannot be written, stops the run with
one line "PROFILE:LINE: reason" on stderr and exit code 1; nothing is written.
"""
import sys

BLANKS = " \t\r"
TYPES = "sz, dword, qword, utf16, hex"


class ProfileError(Exception):
    """A profile that cannot be read or written; the text names the line."""


def sections(path, data):
    """The profile's sections as (name, [(key, value, line)]) in file order."""
    out = []
    for number, raw in enumerate(data.split(b"\n"), 1):
        try:
            line = raw.decode("utf-8").strip(BLANKS)
        except UnicodeDecodeError:
            raise ProfileError(f"{path}:{number}: not UTF-8 text") from None
        if not line or line[0] in "#;":
            continue
        if line[0] == "[":
            close = line.find("]")
            if close < 0:
                raise ProfileError(f"{path}:{number}: missing ]")
            out.append((line[1:close].strip(BLANKS), []))
        elif "=" in line and out:
            k, v = line.split("=", 1)
            out[-1][1].append((k.strip(BLANKS), v.strip(BLANKS), number))
        else:
            raise ProfileError(f"{path}:{number}: expected key = value inside a section")
    return out


def number(where, text):
    try:
        return int(text, 0)
    except ValueError:
        raise ProfileError(f"{where}: {text!r} is not a number (decimal or 0x hex)") from None


def hexbytes(data):
    return ",".join("%02x" % b for b in data)


def quote(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def reg_value(where, name, typed):
    kind, sep, data = typed.partition(":")
    if not sep:
        raise ProfileError(f"{where}: value {name!r} needs TYPE:DATA")
    if kind == "sz":
        return "%s=%s" % (quote(name), quote(data))
    if kind == "dword":
        return "%s=dword:%08x" % (quote(name), number(where, data) & 0xFFFFFFFF)
    if kind == "qword":
        value = (number(where, data) & (2**64 - 1)).to_bytes(8, "little")
        return "%s=hex(b):%s" % (quote(name), hexbytes(value))
    if kind == "utf16":  # text as UTF-16 binary data, terminated, as drivers store it
        return "%s=hex:%s" % (quote(name), hexbytes((data + "\0").encode("utf-16-le", "surrogatepass")))
    if kind == "hex":
        raw = []
        for part in data.replace(" ", "").split(","):
            if not part:
                continue
            byte = number(where, "0x" + part) if all(c in "0123456789abcdefABCDEF" for c in part) else -1
            if not 0 <= byte <= 255:
                raise ProfileError(f"{where}: {part!r} is not a byte in hex")
            raw.append(byte)
        return "%s=hex:%s" % (quote(name), hexbytes(raw))
    raise ProfileError(f"{where}: unknown value type {kind!r} ({TYPES})")


def build(paths, read=lambda p: open(p, "rb").read()):
    """The REGEDIT4 text for the profiles' display devices."""
    lines = ["REGEDIT4", ""]
    for path in paths:
        for name, values in sections(path, read(path)):
            if name != "display":
                continue
            keys = {k: (v, line) for k, v, line in values}
            device_key, key_line = keys.get("device_key", ("", 0))
            at = device_key.find("System")
            if at < 0:
                continue  # no driver key: nothing to write
            key = "HKEY_LOCAL_MACHINE\\" + device_key[at:]
            if "]" in key or any(ord(c) < 0x20 for c in key):
                raise ProfileError(f"{path}:{key_line}: device_key {device_key!r} cannot be a registry key name")
            lines += ["[-%s]" % key, "", "[%s]" % key]
            for k, v, line in values:
                if k.startswith("value "):
                    lines.append(reg_value(f"{path}:{line}", k[len("value "):].strip(BLANKS), v))
            lines.append("")
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) < 2:
        print("usage: sim_registry_reg.py OUT.reg PROFILE...", file=sys.stderr)
        return 2
    try:
        text = build(argv[1:])
    except ProfileError as e:
        print(e, file=sys.stderr)
        return 1
    except OSError as e:
        print(f"{e.filename}: {e.strerror}", file=sys.stderr)
        return 1
    with open(argv[0], "w", newline="\r\n", encoding="utf-8", errors="surrogateescape") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
