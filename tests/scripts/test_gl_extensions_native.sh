#!/usr/bin/env bash
# The engine's OpenGL probe (pelicor.exe under Wine) reports what the driver
# reports natively: the same GL_VENDOR, GL_RENDERER and GL_VERSION and the same
# set of GL extensions as glxinfo on the same X display for a compatibility
# profile context. Skipped (exit 0) when glxinfo is not installed or cannot
# make a context.
#   test_gl_extensions_native.sh BUILD_DIR
set -u
source "$(dirname "$0")/e2e_lib.sh" "$@"
PREFIX=$BUILD/wineprefix

if ! command -v glxinfo >/dev/null 2>&1; then
    echo "SKIPPED: glxinfo is not installed"
    exit 0
fi
# One X display for both sides: the one Wine uses for this prefix.
source "$ROOT/tools/xvfb.sh"
ensure_display "$PREFIX" || { echo "FAILED: no X display"; exit 1; }

if ! "$ROOT/tools/wine-run" --prefix "$PREFIX" "$BIN/pelicor.exe" --json --no-cpu-speed \
        >"$work/report.json" 2>"$work/report.err"; then
    echo "FAILED: pelicor.exe"
    cat "$work/report.err"
    exit 1
fi
glxinfo -s >"$work/glxinfo.txt" 2>"$work/glxinfo.err"

python3 - "$work/report.json" "$work/glxinfo.txt" <<'PY'
import json
import sys

# The document starts at the first line that opens it (engine messages that
# go to standard output may come before it).
text = open(sys.argv[1], encoding="utf-8", errors="replace").read()
start = 0 if text.startswith("{") else text.find("\n{") + 1
report = json.loads(text[start:])["opengl"]
native = {}
section = None
extensions = []
for raw in open(sys.argv[2], encoding="utf-8", errors="replace"):
    line = raw.rstrip("\n")
    for key, label in (("vendor", "OpenGL vendor string: "), ("renderer", "OpenGL renderer string: "),
                       ("version", "OpenGL version string: ")):
        if line.startswith(label):
            native[key] = line[len(label):]
    if line == "OpenGL extensions:":
        section = True
        continue
    if section:
        if not line.strip():
            section = False
        else:
            extensions.append(line.strip())

if not extensions or "version" not in native:
    print("SKIPPED: glxinfo made no compatibility profile context")
    sys.exit(0)

failures = []
if not report["context_ready"]:
    failures.append("the engine made no OpenGL context")
for key in ("vendor", "renderer", "version"):
    if report[key] != native[key]:
        failures.append("%s: engine %r, native %r" % (key, report[key], native[key]))
ours, theirs = set(report["gl_extensions"]), set(extensions)
if len(report["gl_extensions"]) != len(ours):
    failures.append("the engine lists a GL extension twice")
if report["gl_extension_count"] != len(report["gl_extensions"]):
    failures.append("gl_extension_count %d, list %d" % (report["gl_extension_count"], len(report["gl_extensions"])))
for name in sorted(theirs - ours):
    failures.append("missing from the engine: " + name)
for name in sorted(ours - theirs):
    failures.append("not reported natively: " + name)
wgl = report["wgl_extensions"]
if not wgl or any(not n.startswith("WGL_") for n in wgl) or len(set(wgl)) != len(wgl):
    failures.append("WGL list: %r" % wgl)

print("native: %s | %s | %s, %d GL extensions" % (native["vendor"], native["renderer"], native["version"],
                                                  len(theirs)))
print("engine: %d GL + %d WGL extensions, MSAA %r" % (len(ours), len(wgl), report["msaa_samples"]))
if failures:
    print("\n".join(failures))
    print("0 passed, 1 failed")
    sys.exit(1)
print("1 passed, 0 failed")
PY
