#!/usr/bin/env python3
"""Writes viewer/pages/RegistryExtensions.cpp: one row per extension the
Khronos registries know (OpenGL, OpenGL ES, WGL, GLX and Vulkan), with its
API, the core version and extensions it depends on, the core version or
extension it was promoted to, and the address of its text in the registry. Run by hand
when the registries change; the output is committed with the versions it
came from (the table is reviewed as data and the build needs no registry).

Usage: make_extension_tables.py OUT [KHRONOS_API_DIR] [VK_XML]
Inputs: gl.xml, glx.xml and wgl.xml of Debian's khronos-api package
(/usr/share/khronos-api), vk.xml of libvulkan-dev
(/usr/share/vulkan/registry/vk.xml), and the OpenGL registry's index of
its extension text files, viewer/pages/extdata/gl-doc-files.tsv
(tools/make_gl_doc_index.py)."""
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
DOC_INDEX = os.path.join(HERE, "..", "viewer", "pages", "extdata", "gl-doc-files.tsv")
SITE = "https://registry.khronos.org/"
VULKAN_MAN = SITE + "vulkan/specs/latest/man/html/{}.html"

# gl.xml's API names as the extension window shows them. "gles2" is the API
# of OpenGL ES 2.0 and every later version (which one an extension needs, the
# registry does not say); "glcore" only says the extension is also in the
# core profile and adds nothing to show.
GL_API_TEXT = {"gl": "OpenGL", "gles1": "OpenGL ES 1.x", "gles2": "OpenGL ES", "glsc2": "OpenGL SC 2.0"}
GL_API_ORDER = ["gl", "gles1", "gles2", "glsc2"]


def c(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def package_version(name):
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name], capture_output=True, text=True)
        return out.stdout.strip() or "unknown"
    except OSError:
        return "unknown"


def read_doc_index():
    files, numbers, source = {}, {}, ""
    with open(DOC_INDEX) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("# source:"):
                source = line[len("# source:"):].strip()
            if not line or line.startswith("#"):
                continue
            name, path, number, esnumber = line.split("\t")
            files[name] = path
            numbers[name] = (int(number) if number else 0, int(esnumber) if esnumber else 0)
    return files, numbers, source


def gl_promotions(root):
    """Extension name -> the first OpenGL version whose feature block says it
    reuses that extension ("Reuse ARB_sync", "Reuse tokens from KHR_debug",
    "Reuse commands from ARB_texture_storage", "Reuse GL_ARB_clip_control"):
    gl.xml's own record of what each core version took in."""
    first = {}
    features = [f for f in root.iter("feature") if f.get("api") == "gl"]
    for feature in sorted(features, key=lambda f: version_key(f.get("number"))):
        for require in feature.findall("require"):
            m = re.match(r"Reuse (?:tokens from |commands from )?(?:GL_)?([A-Za-z0-9]+_\w+)", require.get("comment", ""))
            if m:
                first.setdefault("GL_" + m.group(1), "OpenGL " + feature.get("number"))
    return first


def version_key(v):
    return tuple(int(x) for x in v.split("."))


def gl_rows(xml_path, doc_files):
    root = ET.parse(xml_path).getroot()
    promotions = gl_promotions(root)
    rows = []
    for ext in root.iter("extension"):
        name = ext.get("name")
        apis = ext.get("supported", "").split("|")
        if apis == ["disabled"]:
            continue
        if "glx" in apis or "wgl" in apis:
            api = "GLX" if "glx" in apis else "WGL"
            promoted = ""
        else:
            api = " or ".join(GL_API_TEXT[a] for a in GL_API_ORDER if a in apis)
            promoted = promotions.get(name, "") if "gl" in apis else ""
        path = doc_files.get(name, "")
        rows.append((name, api, "", "", promoted, SITE + path if path else ""))
    return root, rows


def index_only_rows(index_names, doc_files, known):
    """Names the registry's index documents that no XML registry lists (newer
    than the packaged XML, or never given an XML entry)."""
    rows = []
    for name in index_names:
        if name in known:
            continue
        prefix = name.split("_", 1)[0]
        api = {"GL": "OpenGL", "WGL": "WGL", "GLX": "GLX", "GLU": "GLU"}.get(prefix)
        if api is None:
            continue
        rows.append((name, api, "", "", "", SITE + doc_files[name]))
    return rows


def vulkan_rows(vk_path):
    root = ET.parse(vk_path).getroot()
    header = ""
    for t in root.iter("type"):
        n = t.find("name")
        if t.get("category") == "define" and n is not None and n.text == "VK_HEADER_VERSION":
            header = (n.tail or "").strip()
    rows = []
    for ext in root.find("extensions"):
        if "vulkan" not in ext.get("supported", "").split(","):
            continue
        name = ext.get("name")
        api = "Vulkan instance" if ext.get("type") == "instance" else "Vulkan device"
        core = "Vulkan " + ext.get("requiresCore", "1.0")
        depends = " + ".join(d for d in ext.get("requires", "").split(",") if d)
        promoted = ext.get("promotedto", "")
        if promoted.startswith("VK_VERSION_"):
            promoted = "Vulkan " + promoted[len("VK_VERSION_"):].replace("_", ".")
        rows.append((name, api, core, depends, promoted, VULKAN_MAN.format(name)))
    return header, rows


def main():
    out = sys.argv[1]
    api_dir = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/khronos-api"
    vk_xml = sys.argv[3] if len(sys.argv) > 3 else "/usr/share/vulkan/registry/vk.xml"
    doc_files, numbers, index_source = read_doc_index()
    gl_root, rows = gl_rows(os.path.join(api_dir, "gl.xml"), doc_files)
    rows += gl_rows(os.path.join(api_dir, "glx.xml"), doc_files)[1]
    rows += gl_rows(os.path.join(api_dir, "wgl.xml"), doc_files)[1]
    known = {r[0] for r in rows}
    xml_gl_names = len(known)
    extra = index_only_rows(sorted(doc_files), doc_files, known)
    rows += extra
    vk_header, vk = vulkan_rows(vk_xml)
    rows += vk
    names = [r[0] for r in rows]
    assert len(names) == len(set(names)), "a name occurs twice"
    rows.sort(key=lambda r: r[0].encode())
    # gl.xml numbers nothing: its newest entries by the registry's index.
    in_xml = [n for n in known if n in numbers]
    newest_gl = max(in_xml, key=lambda n: numbers[n][0])
    newest_es = max(in_xml, key=lambda n: numbers[n][1])
    parts = [
        "// Generated by tools/make_extension_tables.py from the Khronos registries;",
        "// edit nothing here, run the script. Sources:",
        f"//   gl.xml, glx.xml, wgl.xml: Debian khronos-api {package_version('khronos-api')}; newest extensions"
        f" listed: OpenGL #{numbers[newest_gl][0]} {newest_gl}, OpenGL ES #{numbers[newest_es][1]} {newest_es}",
        f"//   vk.xml: VK_HEADER_VERSION {vk_header} (Debian libvulkan-dev {package_version('libvulkan-dev')})",
        f"//   OpenGL extension text files: the registry's index, {index_source}",
        f"// {xml_gl_names} OpenGL/ES/WGL/GLX names from the XML, {len(extra)} more from the index,"
        f" {len(vk)} Vulkan names; {len(rows)} rows sorted by name (byte order).",
        '#include "pages/RegistryExtensions.h"',
        "",
        "namespace quarvel {",
        "",
        "const RegistryExtension registryExtensions[] = {",
    ]
    for row in rows:
        parts.append("    {" + ", ".join(c(x) for x in row) + "},")
    parts += ["};", "", "const int registryExtensionCount = static_cast<int>(sizeof registryExtensions / sizeof registryExtensions[0]);",
              "", "}  // namespace quarvel", ""]
    with open(out, "w", newline="\n") as f:
        f.write("\n".join(parts))
    print(f"{len(rows)} rows ({xml_gl_names} from the OpenGL XML, {len(extra)} from the index, {len(vk)} Vulkan)")


main()
