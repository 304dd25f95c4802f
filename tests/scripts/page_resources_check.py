#!/usr/bin/env python3
"""Checks the viewer's tab page resources against the pages' control lists.

    page_resources_check.py SOURCE_DIR

Reads resources/quarvel_pages.rc and resources/quarvel_pages_ids.h and checks
every page dialog: child style, font, and each control the pages need, with
its kind and its label text. Prints one line per fault; exit code 1 on any.
"""
import re
import sys

# ------------------------------------------------------------ expected data
# Kinds: value = read-only edit box, edit = editable edit box, text = static
# text with an id, group, button, check, combo, list, bitmap (picture static
# showing the given bitmap resource). A text of None: any text.
PAGES = {
    130: {
        "controls": [
            (1007, "group", "Graphics Adapter / GPU"),
            (1001, "value", None), (1005, "value", None), (1011, "value", None),
            (1036, "value", None), (1006, "value", None), (1004, "value", None),
            (1136, "value", None), (1008, "value", None), (1009, "value", None),
            (1003, "value", None), (1035, "value", None), (1038, "value", None),
            (1040, "value", None), (1015, "value", None), (1012, "value", None),
            (1137, "value", None), (1138, "value", None), (1139, "value", None),
            (1013, "value", None), (1014, "value", None), (1016, "value", None),
            (1129, "value", None), (1039, "value", None), (1342, "value", None),
            (1344, "value", None), (1343, "text", "D3D"),
            (1131, "text", "Shader cores"), (1246, "text", "Mem type"),
            (1033, "text", "GPU Computing"), (1135, "text", "Fan speed"),
            (1228, "text", "GPU clock"), (1229, "text", "Memory"), (1230, "text", "Shader"),
            (1231, "text", "GPU load"), (1232, "text", "Memory"), (1233, "text", "MCU"),
            (1152, "check", "CUDA"), (1151, "check", "OpenCL"), (1153, "check", "PhysX"),
            (1236, "button", "Advanced GPU monitoring"),
        ],
        "labels": ["Renderer", "GPU", "TDP", "BIOS", "Mem size", "Device ID", "Sub device ID",
                   "Driver", "OpenGL", "OpenCL", "CUDA", "GPU temperature", "Max Vcore",
                   "OpenCL compute devices", "Vulkan"],
    },
    131: {
        "controls": [
            (1034, "group", "Main Caps"), (1043, "group", "OpenGL extensions database"),
            (1133, "value", None), (1132, "value", None), (1036, "value", None),
            (1037, "value", None), (1027, "value", None), (1032, "value", None),
            (1042, "value", None), (1234, "text", None), (1235, "text", None), (1350, "text", None),
            (1041, "button", "Show All"), (1239, "list", None),
        ],
        "labels": ["Renderer string", "OpenGL string", "GLSL string", "Viewport", "Texture size",
                   "Num MRT", "Extensions", "Misc capabilities:"],
    },
    160: {
        "controls": [
            (1245, "group", "Sytem information"), (1098, "group", "Web Links"),
            (1138, "group", "Validation"),
            (1026, "value", None), (1029, "value", None), (1030, "value", None),
            (1025, "value", None), (1031, "text", "Memory"),
            (1078, "text", "Graphics cards news and reviews"), (1068, "combo", None),
            (1101, "button", ">> More System Information <<"),
            (1241, "button", ">>Get latest graphics drivers"),
            (1104, "button", "Active 3D Apps"), (1070, "button", "Full XML Export"),
            (1140, "edit", None), (1141, "edit", None), (1139, "button", "Submit"),
            (1142, "button", re.compile(r"Visit Users GPU DB @ \S+")),
        ],
        "labels": ["System CPU", "OS", "Current display mode", "Email*:", "Name*:",
                   "*: optional fields (validation URL will be sent by email)."],
    },
    175: {
        "controls": [
            (1178, "text", None), (1153, "combo", None),
            (1181, "group", "Core Data"), (1182, "group", "Memory Data"),
            (1142, "button", None), (1143, "button", "CUDA @ NVIDIA"),
        ] + [(f, "value", None) for f in (1155, 1157, 1159, 1161, 1163, 1165, 1167, 1169,
                                          1171, 1173, 1175, 1177, 1180)],
        # The labels the page disables without devices, and the label texts.
        "label_ids": [1154, 1156, 1158, 1160, 1162, 1164, 1166, 1168, 1170, 1172, 1174, 1176, 1179],
        "labels": ["Name", "Compute Capability", "Total Memory", "Shader Clock", "MultiProcessors",
                   "Warp Size", "Thread / Block", "Block Dim", "Grid Size", "Shared Mem / Block",
                   "Registers / Block", "Tex. Alignment", "Total Constant"],
    },
    179: {
        "controls": [
            (1186, "text", None), (1144, "button", None), (1183, "combo", None),
            (1193, "group", "Devices"), (1195, "text", None), (1194, "combo", None),
            (1249, "group", "OpenCL demos - Device index selection for the current platform"),
            (1237, "combo", None), (1238, "combo", None),
            (1142, "button", None), (1143, "button", "OpenCL @ Khronos"),
        ] + [(f, "value", None) for f in (1188, 1199, 1205, 1207, 1209, 1211, 1215, 1219, 1221,
                                          1217, 1201, 1223, 1192, 1197, 1190)],
        # Labels the page disables without platforms: they need ids.
        "disabled_labels": ["Version/Profile", "Type", "Compute Units", "Ver.", "Driver", "Clock",
                            "Global Mem.", "Local Mem.", "Constant buffer", "Max Samplers",
                            "2D image size", "3D image size", "OpenCL extensions",
                            "Work Item Sizes", "Work group size"],
        "labels": ["GPU", "CPU"],
    },
    133: {
        "controls": [
            (1088, "group", "About Quarvel"), (1086, "text", None),
            (1136, "button", "Quarvel's Homepage"), (1142, "button", "Pelicor's Homepage"),
            (1140, "button", re.compile(r">>> \S+ <<<")),
            (1133, "group", "New Versions"), (1141, "button", "Check For Updates..."),
            (1243, "button", None), (1232, "group", "Other GPU tools"),
            (1233, "button", "Orvane"),
        ],
        "bitmaps": [171, 182],
        "labels": ["Thanks for their support!"],
    },
}
HEADER_VALUES = {"IDD_ADAPTER_PAGE": 130, "IDD_OPENGL_PAGE": 131, "IDD_TOOLS_PAGE": 160,
                 "IDD_CUDA_PAGE": 175, "IDD_OPENCL_PAGE": 179, "IDD_ABOUT_PAGE": 133,
                 "IDI_QUARVEL": 169}
ICONS = [169]
BITMAPS = [171, 182, 183, 184, 186, 187, 188]


# ------------------------------------------------------------ parsing
def split_args(text):
    """Splits an rc statement's arguments at commas outside double quotes."""
    out, cur, quoted = [], "", False
    for ch in text:
        if ch == '"':
            quoted = not quoted
        if ch == "," and not quoted:
            out.append(cur.strip())
            cur = ""
        else:
            cur += ch
    out.append(cur.strip())
    return out


def unquote(s):
    return s[1:-1].replace('""', '"') if s.startswith('"') and s.endswith('"') else None


class Resolver:
    def __init__(self, defines):
        self.defines = defines

    def value(self, token):
        token = token.strip()
        while token in self.defines:
            token = self.defines[token]
        token = token.strip("() ")
        return int(token, 0)

    def expand(self, token):
        return " ".join(self.defines.get(w, w) for w in re.split(r"\s+", token.strip()))


def parse_header(text):
    defines = {}
    for m in re.finditer(r"^#define\s+(\w+)\s+(.+?)\s*$", text, re.M):
        defines[m.group(1)] = m.group(2)
    return defines


def parse_rc(text, defines):
    """Returns ({dialog id: {'style':, 'font':, 'controls': [...]}}, icons, bitmaps)."""
    for m in re.finditer(r"^#define\s+(\w+)\s+(.+?)\s*$", text, re.M):
        defines[m.group(1)] = m.group(2)
    r = Resolver(defines)
    dialogs, icons, bitmaps = {}, [], []
    current = None
    for raw in text.splitlines():
        line = raw.split("//")[0].strip()
        if not line or line.startswith("#"):
            continue
        m = re.match(r"(\w+)\s+DIALOGEX\b", line)
        if m:
            current = {"style": "", "font": None, "controls": []}
            dialogs[r.value(m.group(1))] = current
            continue
        m = re.match(r"(\w+)\s+(ICON|BITMAP)\s+\"", line)
        if m:
            (icons if m.group(2) == "ICON" else bitmaps).append(r.value(m.group(1)))
            continue
        if current is None:
            continue
        if line == "END":
            current = None
            continue
        word, _, rest = line.partition(" ")
        if word == "STYLE":
            current["style"] = r.expand(rest)
        elif word == "CAPTION":
            current["caption"] = rest
        elif word == "FONT":
            current["font"] = [a.strip() for a in split_args(rest)]
        elif word in ("LTEXT", "RTEXT", "CTEXT", "GROUPBOX", "PUSHBUTTON", "DEFPUSHBUTTON",
                      "AUTOCHECKBOX", "CHECKBOX"):
            args = split_args(rest)
            kind = {"LTEXT": "text", "RTEXT": "text", "CTEXT": "text", "GROUPBOX": "group",
                    "PUSHBUTTON": "button", "DEFPUSHBUTTON": "button"}.get(word, "check")
            current["controls"].append((r.value(args[1]), kind, unquote(args[0]), None))
        elif word in ("EDITTEXT", "COMBOBOX", "LISTBOX"):
            args = split_args(rest)
            style = r.expand(args[5]) if len(args) > 5 else ""
            kind = {"COMBOBOX": "combo", "LISTBOX": "list"}.get(word)
            if kind is None:
                kind = "value" if "ES_READONLY" in style else "edit"
            current["controls"].append((r.value(args[0]), kind, None, None))
        elif word == "CONTROL":
            args = split_args(rest)
            style = r.expand(args[3])
            if args[2].strip('"').lower() == "static" and "SS_BITMAP" in style:
                current["controls"].append((r.value(args[1]), "bitmap", None, r.value(args[0])))
            else:
                current["controls"].append((r.value(args[1]), "other", unquote(args[0]), None))
    return dialogs, icons, bitmaps


# ------------------------------------------------------------ checks
def text_matches(expected, actual):
    if expected is None:
        return True
    if isinstance(expected, re.Pattern):
        return actual is not None and expected.fullmatch(actual) is not None
    return actual == expected


def check(source):
    faults = []
    header = open(f"{source}/resources/quarvel_pages_ids.h", encoding="ascii").read()
    rc = open(f"{source}/resources/quarvel_pages.rc", encoding="ascii").read()
    defines = parse_header(header)
    for name, value in HEADER_VALUES.items():
        if name not in defines or Resolver(defines).value(name) != value:
            faults.append(f"header: {name} is not {value}")
    dialogs, icons, bitmaps = parse_rc(rc, dict(defines))
    for icon in ICONS:
        if icon not in icons:
            faults.append(f"icon {icon} missing")
    for bitmap in BITMAPS:
        if bitmap not in bitmaps:
            faults.append(f"bitmap {bitmap} missing")
    if sorted(dialogs) != sorted(PAGES):
        faults.append(f"dialogs {sorted(dialogs)}, expected {sorted(PAGES)}")
    for page, want in PAGES.items():
        d = dialogs.get(page)
        if d is None:
            continue
        where = f"dialog {page}"
        if "WS_CHILD" not in d["style"] or "WS_CAPTION" in d["style"] or "caption" in d:
            faults.append(f"{where}: not a child dialog without caption ({d['style']})")
        if d["font"] != ["8", '"MS Sans Serif"']:
            faults.append(f"{where}: font {d['font']}")
        ids = [c[0] for c in d["controls"] if c[0] != -1]
        for dup in sorted({i for i in ids if ids.count(i) > 1}):
            faults.append(f"{where}: id {dup} used twice")
        by_id = {c[0]: c for c in d["controls"]}
        for cid, kind, text in want["controls"]:
            c = by_id.get(cid)
            if c is None:
                faults.append(f"{where}: control {cid} missing")
            elif c[1] != kind:
                faults.append(f"{where}: control {cid} is a {c[1]}, expected a {kind}")
            elif not text_matches(text, c[2]):
                faults.append(f"{where}: control {cid} reads {c[2]!r}, expected {text!r}")
        texts = [c for c in d["controls"] if c[1] == "text"]
        for label in want.get("labels", []):
            if not any(c[2] == label for c in texts):
                faults.append(f"{where}: no label {label!r}")
        for label in want.get("disabled_labels", []):
            if not any(c[2] == label and c[0] != -1 for c in texts):
                faults.append(f"{where}: no label {label!r} with an id")
        if "label_ids" in want:
            label_texts = sorted(c[2] for c in texts if c[0] in want["label_ids"])
            if sorted(want["labels"]) != label_texts:
                faults.append(f"{where}: labels {want['label_ids']} read {label_texts}")
        for bitmap in want.get("bitmaps", []):
            if not any(c[1] == "bitmap" and c[3] == bitmap for c in d["controls"]):
                faults.append(f"{where}: no picture of bitmap {bitmap}")
    return faults


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: page_resources_check.py SOURCE_DIR")
    faults = check(sys.argv[1])
    for f in faults:
        print("fault:", f)
    print(f"page resources: {len(faults)} fault(s)")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
