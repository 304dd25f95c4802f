#!/usr/bin/env bash
# Every extension the native drivers report on this machine (glxinfo: GLX,
# OpenGL core, compatibility and ES profiles, on the X display Wine uses;
# vulkaninfo: the device extensions) through the extension window's lookup
# (test_opengl_page.exe under Wine): a requirement for each name the Khronos
# registries list, a link exactly for those whose text the
# registries publish. The expectations come from the registries themselves,
# read here with Python's XML parser: gl.xml, glx.xml, wgl.xml
# (/usr/share/khronos-api), vk.xml (/usr/share/vulkan/registry) and the
# OpenGL registry's index of its extension text files. Prints the figures: names
# the built-in table knows, the registries add, and neither knows.
#   test_extension_registry_native.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"

API_DIR=/usr/share/khronos-api
VK_XML=/usr/share/vulkan/registry/vk.xml
INDEX=$ROOT/viewer/pages/extdata/gl-doc-files.tsv
need_files "$BIN/test_opengl_page.exe" "$API_DIR/gl.xml" "$API_DIR/glx.xml" "$API_DIR/wgl.xml" "$VK_XML" "$INDEX" \
    "$ROOT/viewer/pages/ExtensionDatabase.cpp"
command -v glxinfo >/dev/null 2>&1 || fail "glxinfo (the native OpenGL oracle) is not installed"
command -v vulkaninfo >/dev/null 2>&1 || fail "vulkaninfo (the native Vulkan oracle) is not installed"

source "$ROOT/tools/xvfb.sh"
ensure_display "$BUILD/wineprefix" || fail "no X display"
glxinfo -s > "$work/glxinfo.txt" 2> "$work/glxinfo.err" || fail "glxinfo: $(cat "$work/glxinfo.err")"
vulkaninfo > "$work/vulkaninfo.txt" 2> "$work/vulkaninfo.err" || fail "vulkaninfo: $(head -5 "$work/vulkaninfo.err")"

python3 - "$work/glxinfo.txt" "$work/vulkaninfo.txt" "$API_DIR" "$VK_XML" "$INDEX" \
    "$ROOT/viewer/pages/ExtensionDatabase.cpp" "$work/native.tsv" <<'PY'
import os
import re
import sys
import xml.etree.ElementTree as ET

glx_path, vk_path, api_dir, vk_xml, index_path, classic_path, out_path = sys.argv[1:]

# --- what the drivers report
gl_names, section = [], None
for raw in open(glx_path, encoding="utf-8", errors="replace"):
    line = raw.rstrip("\n")
    if re.match(r"^\S.*extensions:$", line):
        section = line
        continue
    if section and line.startswith(" ") and line.strip():
        gl_names += [n for n in re.split(r"[,\s]+", line) if n]
    elif section and not line.strip():
        section = None
gl_names = sorted(set(gl_names))
vk_names, inside = [], False
for raw in open(vk_path, encoding="utf-8", errors="replace"):
    line = raw.rstrip("\n")
    if line.startswith("Device Extensions:"):
        inside = True
        continue
    if inside:
        m = re.match(r"^\s+(VK_\w+)\s*:", line)
        if m:
            vk_names.append(m.group(1))
        elif not line.strip() or not line[0].isspace():
            inside = False
vk_names = sorted(set(vk_names))
if len(gl_names) < 50 or not vk_names:
    print("FAIL: the drivers reported too little: %d OpenGL/GLX names, %d Vulkan device extensions"
          % (len(gl_names), len(vk_names)))
    sys.exit(1)

# --- what the registries say
listed = set()
for name in ("gl.xml", "glx.xml", "wgl.xml"):
    for ext in ET.parse(os.path.join(api_dir, name)).getroot().iter("extension"):
        if ext.get("supported") != "disabled":
            listed.add(ext.get("name"))
documented = set()
for line in open(index_path, encoding="utf-8"):
    if line.strip() and not line.startswith("#"):
        documented.add(line.split("\t")[0])
vk_published = {e.get("name") for e in ET.parse(vk_xml).getroot().find("extensions")
                if "vulkan" in e.get("supported", "").split(",")}
classic = set(re.findall(r'^\s+\{"([^"]+)",', open(classic_path, encoding="utf-8").read(), re.M))

with open(out_path, "w", encoding="utf-8", newline="\n") as f:
    for n in gl_names:
        f.write("%s\t%d\t%d\n" % (n, n in documented, n in listed or n in documented))
    for n in vk_names:
        f.write("%s\t%d\t%d\n" % (n, n in vk_published, n in vk_published))

def figures(names):
    before = sum(n in classic for n in names)
    after = sum(n in classic or n in listed or n in documented or n in vk_published for n in names)
    return "%d names: known before %d (unknown %d), after %d (unknown %d)" % (
        len(names), before, len(names) - before, after, len(names) - after)

print("glxinfo (GLX and every OpenGL profile):", figures(gl_names))
compat = []
sec = None
for raw in open(glx_path, encoding="utf-8", errors="replace"):
    line = raw.rstrip("\n")
    if re.match(r"^\S.*extensions:$", line):
        sec = line
        continue
    if sec == "OpenGL extensions:" and line.startswith(" ") and line.strip():
        compat += [n for n in re.split(r"[,\s]+", line) if n]
print("glxinfo, compatibility profile:", figures(sorted(set(compat))))
print("vulkaninfo device extensions:", figures(vk_names))
unknown = [n for n in gl_names + vk_names if not (n in classic or n in listed or n in documented or n in vk_published)]
print("unknown to both:", " ".join(unknown) if unknown else "none")
PY

QUARVEL_TEST_NATIVE_EXTENSIONS="$(winepath_of "$work/native.tsv")" \
    $RUN "$BIN/test_opengl_page.exe" --gtest_brief=1 --gtest_filter=ExtensionRegistry.NativeDriverExtensions \
    > "$work/gtest.txt" 2>&1 || { cat "$work/gtest.txt"; fail "the lookup disagrees with the registries"; }
grep -q "1 test.*ran" "$work/gtest.txt" || { cat "$work/gtest.txt"; fail "the table test did not run"; }
grep -q "SKIPPED" "$work/gtest.txt" && { cat "$work/gtest.txt"; fail "the table test was skipped"; }
echo "PASS: $(wc -l < "$work/native.tsv") native names checked"
