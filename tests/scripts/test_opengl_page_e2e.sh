#!/usr/bin/env bash
# quarvel.exe end to end under Wine, driven by uidriver.exe, against the
# native driver on the same X display (glxinfo -l, compatibility profile):
# the OpenGL page's strings, numbers and every capability line; the
# "Show All" extension list in both modes with its counts; the extension
# window for a known name, a name with a trailing blank, a row without a
# registry address, driver names only the Khronos registries know and one
# no one knows; the page's count of known and unknown names; closing the list
# only hides it, "Show All" again shows the same window, and the program
# quits cleanly with the list window still alive. Screenshots stay in
# <build>/screenshots/opengl-*.png.
#   test_opengl_page_e2e.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
pid=""
# Only when a step failed after the first run kept the program alive.
kill_kept() {
    [ -n "$pid" ] || return 0
    printf 'attach pid=%s\nkill\n' "$pid" > "$work/kill.script"
    $RUN "$DRIVER" --script "$work/kill.script" >/dev/null 2>&1 || true
}
on_exit kill_kept

need_files "$BIN/quarvel.exe" "$DRIVER"
command -v glxinfo >/dev/null 2>&1 || fail "glxinfo (the native oracle) is not installed"

# The oracle: the native driver on the display Wine uses.
source "$ROOT/tools/xvfb.sh"
ensure_display "$BUILD/wineprefix" || fail "no X display"
glxinfo -l > "$work/glxinfo.txt" 2> "$work/glxinfo.err" || fail "glxinfo: $(cat "$work/glxinfo.err")"

LIST_TITLE="Quarvel OpenGL Extensions List"
INFO_TITLE="Quarvel OpenGL Extension"

# 1. The page and the list window in both modes; the program stays running.
cat > "$work/one.script" <<EOF
start exe=$BIN/quarvel.exe cwd=$BIN
wait-window as=main title-contains=Brindlo timeout=60000
$FACTS_FINAL
# the "OpenGL" tab
click-at x=90 y=12
sleep ms=700
text id=1133
text id=1132
text id=1036
text id=1037
text id=1027
text id=1032
text id=1042
text id=1234
text id=1235
text id=1350
items id=1239 sep=||
screenshot file=$work/opengl-page.bmp
click id=1041
wait-dialog as=list title="$LIST_TITLE" timeout=20000
text id=1051 key=list_renderer
text id=1052 key=list_driver
text id=1046 key=driver_count
items id=1047 sep=|| key=driver_items
screenshot file=$work/opengl-list-driver.bmp
click id=1045
sleep ms=700
text id=1046 key=all_count
items id=1047 sep=|| key=all_items
screenshot file=$work/opengl-list-all.bmp
EOF
$RUN "$DRIVER" --keep --timeout 20000 --script "$work/one.script" > "$work/one.txt" 2> "$work/one.err" || {
    cat "$work/one.txt" "$work/one.err"
    pid=$(sed -n 's/^pid=//p' "$work/one.txt" | head -1)
    fail "first run: the driver failed"
}
pid=$(sed -n 's/^pid=//p' "$work/one.txt" | head -1)
[ -n "$pid" ] || fail "no pid"

# 2. Check the page against glxinfo and write the second run's steps (the
# list indexes of the names to double-click).
python3 - "$work/glxinfo.txt" "$work/one.txt" "$work/two.script" "$pid" "$LIST_TITLE" "$INFO_TITLE" \
    /usr/share/khronos-api "$ROOT/viewer/pages/extdata/gl-doc-files.tsv" <<'PY'
import os
import re
import sys
import xml.etree.ElementTree as ET

glx_path, out_path, script_path, pid, list_title, info_title, api_dir, index_path = sys.argv[1:]
# The names the Khronos registries list (gl.xml, glx.xml, wgl.xml) and the
# names whose text file the OpenGL registry's index names.
registry, documented = set(), set()
for xml_name in ("gl.xml", "glx.xml", "wgl.xml"):
    for ext in ET.parse(os.path.join(api_dir, xml_name)).getroot().iter("extension"):
        if ext.get("supported") != "disabled":
            registry.add(ext.get("name"))
for line in open(index_path, encoding="utf-8"):
    if line.strip() and not line.startswith("#"):
        documented.add(line.split("\t")[0])
registry |= documented
failures = []

def check(cond, what):
    if not cond:
        failures.append(what)

# --- driver output: key=value lines
got = {}
for line in open(out_path, encoding="utf-8"):
    line = line.rstrip("\n")
    if "=" in line:
        k, v = line.split("=", 1)
        got.setdefault(k, v)

# --- glxinfo: the compatibility profile section, its extensions and limits
lines = open(glx_path, encoding="utf-8", errors="replace").read().split("\n")
start = next((i for i, l in enumerate(lines) if l.startswith("OpenGL version string: ")), None)
if start is None:
    print("FAIL: glxinfo made no compatibility profile context")
    sys.exit(1)
native = {}
for l in lines:
    for key, label in (("vendor", "OpenGL vendor string: "), ("renderer", "OpenGL renderer string: ")):
        if l.startswith(label):
            native[key] = l[len(label):]
native["version"] = lines[start][len("OpenGL version string: "):]
for l in lines[start:]:
    if l.startswith("OpenGL shading language version string: "):
        native["glsl"] = l[len("OpenGL shading language version string: "):]
        break
extensions, limits = [], {}
i = start
while i < len(lines) and lines[i].strip() != "OpenGL extensions:":
    i += 1
i += 1
while i < len(lines) and lines[i].startswith("    "):
    extensions += [e.strip() for e in lines[i].split(",") if e.strip()]
    i += 1
while i < len(lines) and not lines[i].startswith("OpenGL limits:"):
    i += 1
i += 1
while i < len(lines) and lines[i].startswith("  "):  # limits, and "  GL_EXT_x:" subheadings
    m = re.match(r"\s+(GL_\w+) = (.*)", lines[i])
    if m:
        limits.setdefault(m.group(1), [float(x) for x in m.group(2).replace(",", " ").split()])
    i += 1
check(extensions, "glxinfo listed no compatibility profile extensions")
check(limits, "glxinfo listed no compatibility profile limits")
has = set(extensions).__contains__

def limit(*names):
    for n in names:
        if n in limits:
            return limits[n]
    failures.append("glxinfo has none of " + ", ".join(names))
    return [0]

# --- the page's fields
check(got.get("text.1133") == native["renderer"], "renderer %r, native %r" % (got.get("text.1133"), native["renderer"]))
check(got.get("text.1132") == native["version"], "version %r, native %r" % (got.get("text.1132"), native["version"]))
check(got.get("text.1036") == native.get("glsl"), "GLSL %r, native %r" % (got.get("text.1036"), native.get("glsl")))
check(got.get("text.1037") == "%d" % limit("GL_MAX_VIEWPORT_DIMS")[0], "viewport %r" % got.get("text.1037"))
check(got.get("text.1027") == "%d" % limit("GL_MAX_TEXTURE_SIZE")[0], "texture size %r" % got.get("text.1027"))
check(got.get("text.1032") == "%d" % limit("GL_MAX_DRAW_BUFFERS", "GL_MAX_DRAW_BUFFERS_ARB")[0], "MRT %r" % got.get("text.1032"))
m_gl = re.fullmatch(r"# of GL extensions: (\d+)", got.get("text.1234", ""))
m_wgl = re.fullmatch(r"# of WGL extensions: (\d+)", got.get("text.1235", ""))
check(m_gl and m_wgl, "extension count texts %r %r" % (got.get("text.1234"), got.get("text.1235")))
n_gl = int(m_gl.group(1)) if m_gl else -1
n_wgl = int(m_wgl.group(1)) if m_wgl else -1
check(n_gl == len(extensions), "GL extensions: page %d, native %d" % (n_gl, len(extensions)))
check(n_wgl > 0, "no WGL extensions")
check(got.get("text.1042") == "%d" % (n_gl + n_wgl), "extensions %r, GL %d + WGL %d" % (got.get("text.1042"), n_gl, n_wgl))
m_known = re.fullmatch(r"Known extensions: (\d+), unknown: (\d+)", got.get("text.1350", ""))
check(m_known, "known/unknown text %r" % got.get("text.1350"))

# --- the capability list, line by line; limits the engine reads only with a
# capability keep their defaults without it.
version = float(re.match(r"\d+\.\d+", native["version"]).group(0))
tess = has("GL_ARB_tessellation_shader")
glsl = has("GL_ARB_shading_language_100") and version >= 2.0
geometry4 = has("GL_EXT_geometry_shader4")

def num(value, gated=True, default=0):
    return "%d" % (value if gated else default)

samples = sorted({int(t[22]) for t in (l.split() for l in lines if l.startswith("0x"))
                  if len(t) > 23 and t[4] == "32" and t[7] == "y" and t[16] == "24" and t[17] == "8" and int(t[22]) > 0})
tbo = int(limit("GL_MAX_TEXTURE_BUFFER_SIZE")[0]) if has("GL_EXT_texture_buffer_object") else 0
point = max(limit("GL_ALIASED_POINT_SIZE_RANGE")[-1], limit("GL_SMOOTH_POINT_SIZE_RANGE")[-1]) if has("GL_ARB_point_sprite") else 1.0
aniso = limit("GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT", "GL_MAX_TEXTURE_MAX_ANISOTROPY")[0] if has("GL_EXT_texture_filter_anisotropic") else 1.0
yes = lambda b: "YES" if b else "NO"
expected = [
    ">>>>>>>>>>>>>>>>>>>>>>>>> Texture units",
    "GL_MAX_TEXTURE_UNITS: " + num(limit("GL_MAX_TEXTURE_UNITS", "GL_MAX_TEXTURE_UNITS_ARB")[0]),
    "GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS: " + num(limit("GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS")[0]),
    "GL_MAX_TESS_CONTROL_TEXTURE_IMAGE_UNITS: " + num(limit("GL_MAX_TESS_CONTROL_TEXTURE_IMAGE_UNITS")[0], tess),
    "GL_MAX_TESS_EVALUATION_TEXTURE_IMAGE_UNITS: " + num(limit("GL_MAX_TESS_EVALUATION_TEXTURE_IMAGE_UNITS")[0], tess),
    "GL_MAX_GEOMETRY_TEXTURE_IMAGE_UNITS: " + num(limit("GL_MAX_GEOMETRY_TEXTURE_IMAGE_UNITS")[0], geometry4),
    "GL_MAX_TEXTURE_IMAGE_UNITS: " + num(limit("GL_MAX_TEXTURE_IMAGE_UNITS")[0]),
    "",
    ">>>>>>>>>>>>>>>>>>>>>>>>> Tessellation",
    "GL_MAX_TESS_GEN_LEVEL: %.1f" % (limit("GL_MAX_TESS_GEN_LEVEL")[0] if tess else 0),
    "",
    ">>>>>>>>>>>>>>>>>>>>>>>>> GLSL",
    "GL_MAX_VARYING_FLOATS: " + num(limit("GL_MAX_VARYING_FLOATS", "GL_MAX_VARYING_COMPONENTS")[0], glsl),
    "GL_MAX_VERTEX_ATTRIBS: " + num(limit("GL_MAX_VERTEX_ATTRIBS")[0], glsl),
    "GL_MAX_VERTEX_UNIFORM_COMPONENTS: " + num(limit("GL_MAX_VERTEX_UNIFORM_COMPONENTS")[0], glsl),
] + ([
    "GL_MAX_TESS_CONTROL_UNIFORM_COMPONENTS: " + num(limit("GL_MAX_TESS_CONTROL_UNIFORM_COMPONENTS")[0]),
    "GL_MAX_TESS_EVALUATION_UNIFORM_COMPONENTS: " + num(limit("GL_MAX_TESS_EVALUATION_UNIFORM_COMPONENTS")[0]),
] if tess else []) + [
    "GL_MAX_GEOMETRY_UNIFORM_COMPONENTS: " + num(limit("GL_MAX_GEOMETRY_UNIFORM_COMPONENTS")[0], glsl),
    "GL_MAX_FRAGMENT_UNIFORM_COMPONENTS: " + num(limit("GL_MAX_FRAGMENT_UNIFORM_COMPONENTS")[0], glsl),
    "",
    ">>>>>>>>>>>>>>>>>>>>>>>>> Anti Aliasing",
] + ["- AA: %dX MSAA" % s for s in samples] + [
    "",
    ">>>>>>>>>>>>>>>>>>>>>>>>> Misc caps",
    "GL_MAX_TEXTURE_SIZE: " + num(limit("GL_MAX_TEXTURE_SIZE")[0]),
    "GL_MAX_TEXTURE_MAX_ANISOTROPY: %.1f" % aniso,
    "GL_MAX_LIGHTS: " + num(limit("GL_MAX_LIGHTS")[0]),
    "GL_POINT_SIZE_MAX (point sprite): %.1f" % point,
    "GL_MAX_ARRAY_TEXTURE_LAYERS: " + num(limit("GL_MAX_ARRAY_TEXTURE_LAYERS")[0], has("GL_EXT_texture_array")),
    "GL_MAX_TEXTURE_BUFFER_SIZE: %d (%d MTexels)" % (tbo, tbo >> 20),
    "Hw Geometry Instancing: " + yes(has("GL_EXT_draw_instanced") or has("GL_ARB_draw_instanced")),
    "Geometry shader: " + yes(geometry4),
    "GLSL - Shader Model 4.0: " + yes(has("GL_EXT_gpu_shader4")),
    "GLSL - Shader Model 5.0: " + yes(has("GL_ARB_gpu_shader5")),
]
page = got.get("items.1239", "").split("||")
for n, (a, b) in enumerate(zip(page, expected)):
    check(a == b, "capability line %d: page %r, expected %r" % (n + 1, a, b))
check(len(page) == len(expected), "capability lines: page %d, expected %d" % (len(page), len(expected)))

# --- the extension list window
check(got.get("list_renderer") == native["renderer"], "list renderer %r" % got.get("list_renderer"))
check(re.fullmatch(r"Drivers Version: .+", got.get("list_driver", "")) is not None, "list driver %r" % got.get("list_driver"))
driver_items = got.get("driver_items", "").split("||")
all_items = got.get("all_items", "").split("||")
check(got.get("driver_count") == "Number of Extensions: %d" % (n_gl + n_wgl),
      "driver mode count %r, GL %d + WGL %d" % (got.get("driver_count"), n_gl, n_wgl))
check(len(driver_items) == n_gl + n_wgl, "driver mode items %d" % len(driver_items))
gl_items = [x for x in driver_items if not x.startswith("WGL_")]
wgl_items = [x for x in driver_items if x.startswith("WGL_")]
check(sorted(gl_items) == sorted(extensions), "driver mode GL items differ from glxinfo: %r / %r" %
      (sorted(set(gl_items) ^ set(extensions))[:10], len(gl_items)))
check(len(wgl_items) == n_wgl and len(set(wgl_items)) == n_wgl, "WGL items %r" % wgl_items)
check(got.get("all_count") == "Number of Extensions: 306", "all mode count %r" % got.get("all_count"))
check(len(all_items) == 306, "all mode items %d" % len(all_items))
for name in ("GL_ARB_instanced_arrays", "GL_ARB_shader_stencil_export", "GL_ATI_element_array",
             "WGL_EXT_pixel_format_packed_float"):
    check(all_items.count(name) == 2, "%s appears %d times in all mode" % (name, all_items.count(name)))
for name in ("GL_EXT_shared_texture_palette ", "GL_NV_point_sprite ", "GL_NV_register_combiners ",
             "GL_SGIX_depth_texture "):
    check(name in all_items, "%r missing from all mode" % name)
    check(name.rstrip() not in all_items, "%r appears without its trailing blank" % name)
for items, what in ((driver_items, "driver"), (all_items, "all")):
    # the list box's order: case-insensitive, "_" before digits and letters
    keys = [x.lower().replace("_", "\x01") for x in items]
    check(keys == sorted(keys), "%s mode list is not sorted" % what)

if failures:
    for f in failures:
        print("FAIL:", f)
    sys.exit(1)

# the page's count: the driver's names the built-in table or the registries know
unknown = [x for x in driver_items if x not in set(all_items) and x not in registry]
if m_known:
    check(int(m_known.group(1)) == len(driver_items) - len(unknown) and int(m_known.group(2)) == len(unknown),
          "known/unknown %r, expected %d/%d (unknown: %s)" % (got.get("text.1350"), len(driver_items) - len(unknown),
                                                            len(unknown), " ".join(unknown)))

if failures:
    for f in failures:
        print("FAIL:", f)
    sys.exit(1)

# --- the second run: double-clicks and the window's life
cases = [  # (mode, name, requirement text, jump button enabled)
    ("all", "GL_ARB_multitexture", "Requires OpenGL 1.2.1 / Core Feature of OpenGL 1.3", 1),
    ("all", "GL_EXT_texture_rectangle", "Requires OpenGL 1.3", 0),
    ("all", "GL_EXT_shared_texture_palette ", "Requires: N.A.", 1),
]
# Names the built-in table lacks, as the registries publish them (gl.xml's API
# and the core version that reuses the extension; the extension's text file).
registry_cases = [
    ("GL_ARB_direct_state_access", "Requires: OpenGL / Core Feature of OpenGL 4.5"),
    ("GL_ARB_buffer_storage", "Requires: OpenGL / Core Feature of OpenGL 4.4"),
    ("GL_ARB_clip_control", "Requires: OpenGL / Core Feature of OpenGL 4.5"),
    ("GL_EXT_memory_object", "Requires: OpenGL or OpenGL ES"),
    ("GL_MESA_pack_invert", "Requires: OpenGL"),
]
picked = [(n, r) for n, r in registry_cases if n in driver_items and n not in all_items]
if len(picked) < 3:
    print("FAIL: the driver reports only %r of the registry cases" % [n for n, _ in picked])
    sys.exit(1)
cases += [("driver", n, r, int(n in documented)) for n, r in picked]
if unknown:
    cases.append(("driver", unknown[0], "Requires: N.A.", 0))
steps = [
    "attach pid=%s" % pid,
    "wait-window as=main title-contains=Brindlo",
    'wait-window as=list title="%s"' % list_title,
]
mode = "all"
for n, (case_mode, name, requirement, enabled) in enumerate(cases):
    if case_mode != mode:
        steps += ["use win=list", "click id=1044", "sleep ms=700",
                  'text id=1046 key=back_to_driver expect="Number of Extensions: %d"' % len(driver_items)]
        mode = case_mode
    items = all_items if mode == "all" else driver_items
    quoted = name.replace("\\", "\\\\").replace('"', '\\"')
    steps += [
        "use win=list",
        "select id=1047 index=%d" % items.index(name),
        "command id=1047 notify=2",
        'wait-dialog as=info%d title="%s" timeout=20000' % (n, info_title),
        'text id=1048 key=info%d_name expect="%s"' % (n, quoted),
        'text id=1049 key=info%d_requirement expect="%s"' % (n, requirement),
        "enabled id=1050 key=info%d_jump expect=%d" % (n, enabled),
        "text id=1050 key=info%d_button expect=\"Jump to OpenGL\u00ae Extension Specification\"" % n,
        "screenshot file=%s/opengl-info-%d.bmp" % (sys.argv[3].rsplit("/", 1)[0], n),
        "click id=1",
        "wait-gone timeout=20000",
    ]
steps += [
    # OK only hides the list window; "Show All" shows the same one again.
    "use win=list",
    "click id=1",
    "sleep ms=2500",
    "list-windows key=after_ok",
    "use win=main",
    "click id=1041",
    'wait-window as=again title="%s" timeout=20000' % list_title,
    'text id=1046 key=again_count expect="Number of Extensions: %d"' % len(driver_items),
    "list-windows key=after_show_all",
    # the close box hides it too
    "close",
    "sleep ms=2500",
    "list-windows key=after_close",
    # quit with the list window alive (hidden): shutdown destroys it
    "use win=main",
    "click id=1",
    "wait-exit timeout=30000 expect=0",
]
open(script_path, "w", encoding="utf-8").write("\n".join(steps) + "\n")
print("page and list checks passed; double-click %s" % ", ".join(repr(c[1]) for c in cases))
PY

$RUN "$DRIVER" --timeout 20000 --script "$work/two.script" > "$work/two.txt" 2> "$work/two.err" || {
    cat "$work/two.txt" "$work/two.err"
    fail "second run: the driver failed"
}
pid=""
python3 - "$work/two.txt" "$LIST_TITLE" <<'PY'
import sys
got = {}
for line in open(sys.argv[1], encoding="utf-8"):
    k, _, v = line.rstrip("\n").partition("=")
    got.setdefault(k, v)
title = '"%s"' % sys.argv[2]
failures = []
if title in got.get("after_ok", ""):
    failures.append("the list window is still visible after OK")
if got.get("after_show_all", "").count(title) != 1:
    failures.append("after Show All again: %r" % got.get("after_show_all"))
if title in got.get("after_close", ""):
    failures.append("the list window is still visible after the close box")
for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
PY

for bmp in "$work"/opengl-*.bmp; do
    convert "$bmp" "$SHOTS/$(basename "${bmp%.bmp}").png"
done
echo "PASS"
