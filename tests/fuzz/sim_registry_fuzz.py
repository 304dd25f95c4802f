#!/usr/bin/env python3
"""Random profiles through the registry import writer (tools/sim_registry_reg.py):
each gives either a REGEDIT4 text whose every line is a key, a deleted key, a
value of one of the five kinds or blank, or one error naming a line of the
profile; anything else (an exception, a line the grammar does not know) fails.

    sim_registry_fuzz.py SECONDS SEED
"""
import random
import re
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import sim_registry_reg as writer  # noqa: E402

PARTS = [b"[display]", b"[nvapi]", b"[", b"]", b"\n", b"\r\n", b"#", b";", b" = ", b"=", b" ", b"\t",
         b"device_key = \\Registry\\Machine\\System\\CurrentControlSet\\Control\\Video\\{X}\\0000",
         b"device_key = System\\", b"value ", b"DriverDesc", b" = sz:", b" = dword:", b" = qword:", b" = utf16:",
         b" = hex:", b" = bin:", b"0x", b"ff,00", b",", b"1ff", b"-1", b"99999999999999999999999", b"\"", b"\\",
         "caf\u00e9 \u30c6".encode(), b"\xff\xfe", b"\x00"]

KEY = re.compile(r'^\[-?HKEY_LOCAL_MACHINE\\[^\]\x00-\x1f]*\]$')
STRING = r'"(?:[^"\\]|\\.)*"'
VALUE = re.compile(r'^%s=(?:%s|dword:[0-9a-f]{8}|hex(?:\(b\))?:(?:[0-9a-f]{2}(?:,[0-9a-f]{2})*)?)$' % (STRING, STRING))
ERROR = re.compile(r"^profile\.ini:(\d+): \S")


def profile(rng):
    return b"".join(rng.choice(PARTS) if rng.random() < 0.85 else bytes(rng.getrandbits(8) for _ in range(3))
                    for _ in range(rng.randrange(40)))


def check(data):
    try:
        text = writer.build(["profile.ini"], read=lambda _: data)
    except writer.ProfileError as e:
        m = ERROR.match(str(e))
        if not m or not 1 <= int(m.group(1)) <= data.count(b"\n") + 1:
            return "an error that names no line of the profile: %r" % str(e)
        return None
    except Exception as e:  # noqa: BLE001 - any other exception is the fault looked for
        return "%s: %s" % (type(e).__name__, e)
    lines = text.split("\n")
    if lines[:2] != ["REGEDIT4", ""]:
        return "no REGEDIT4 header"
    for line in lines[2:]:
        if line and not KEY.match(line) and not VALUE.match(line):
            return "a line regedit cannot read: %r" % line
    return None


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 5
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 1)
    runs = 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        for _ in range(50):
            data = profile(rng)
            fault = check(data)
            if fault:
                print("fuzz sim-registry: %s\nprofile: %r" % (fault, data))
                return 1
            runs += 1
    print("fuzz sim-registry: %d profiles in %.1f s, no fault" % (runs, seconds))
    return 0


if __name__ == "__main__":
    sys.exit(main())
