#!/usr/bin/env python3
"""Writes viewer/links/LinkTables.cpp: the Tools page's review-link and
driver-link tables, one row per link. Run by hand after changing the lists
below; the output is committed (the tables are reviewed as data)."""
import sys
from urllib.parse import quote_plus

TPU = ("TechPowerUp", "https://www.techpowerup.com/search/?q={}")
TOMS = ("Tom's Hardware", "https://www.tomshardware.com/search?searchTerm={}")
ARS = ("Ars Technica", "https://arstechnica.com/search/?query={}")

# (match key, model name shown, rows): rows 3 = TechPowerUp, Tom's Hardware,
# Ars Technica; 2 = the first two. Extra fixed rows (review articles) go
# first for a key, from EXTRA.
NVIDIA = [
    ("GTX 590", "GeForce GTX 590", 3), ("GTX 580", "GeForce GTX 580", 3), ("GTX 570", "GeForce GTX 570", 3),
    ("GTX 560", "GeForce GTX 560", 3), ("GTX 550", "GeForce GTX 550", 3), ("GTX 480", "GeForce GTX 480", 3),
    ("GTX 470", "GeForce GTX 470", 3), ("GTX 465", "GeForce GTX 465", 3), ("GTX 460", "GeForce GTX 460", 3),
    ("GTS 450", "GeForce GTS 450", 3), ("GT 440", "GeForce GT 440", 3), ("GT 430", "GeForce GT 430", 3),
    ("GT 420", "GeForce GT 420", 3), ("GTX 295", "GeForce GTX 295", 3), ("GTX 285", "GeForce GTX 285", 3),
    ("GTX 280", "GeForce GTX 280", 3), ("GTX 275", "GeForce GTX 275", 3), ("GTX 260", "GeForce GTX 260", 3),
    ("GTS 250", "GeForce GTS 250", 3), ("GT 240", "GeForce GT 240", 3), ("GT 220", "GeForce GT 220", 3),
    ("9800 GTX", "GeForce 9800 GTX", 3), ("9800 GT", "GeForce 9800 GT", 3), ("9800 GX2", "GeForce 9800 GX2", 3),
    ("9600 GSO", "GeForce 9600 GSO", 3), ("9600 GT", "GeForce 9600 GT", 3), ("9500 GT", "GeForce 9500 GT", 3),
    ("9400 GT", "GeForce 9400 GT", 3), ("8800 GTS 512", "GeForce 8800 GTS 512", 3),
    ("8800 GTS", "GeForce 8800 GTS", 3), ("8800 GTX", "GeForce 8800 GTX", 3), ("8800 GT", "GeForce 8800 GT", 3),
    ("8800 Ultra", "GeForce 8800 Ultra", 3), ("8800 ULtra", "GeForce 8800 Ultra", 2),
    ("8800", "GeForce 8800", 3), ("8600", "GeForce 8600", 3), ("8500", "GeForce 8500", 3),
    ("8400", "GeForce 8400", 3), ("7950", "GeForce 7950", 3), ("7900", "GeForce 7900", 3),
    ("7800", "GeForce 7800", 3), ("7600", "GeForce 7600", 3), ("7300", "GeForce 7300", 3),
    ("6800", "GeForce 6800", 3), ("6600", "GeForce 6600", 3), ("6200", "GeForce 6200", 3),
    ("5950", "GeForce FX 5950", 3), ("5800", "GeForce FX 5800", 3), ("5500", "GeForce FX 5500", 3),
    ("5200", "GeForce FX 5200", 3), ("4800", "GeForce4 Ti 4800", 3), ("4600", "GeForce4 Ti 4600", 3),
    ("4400", "GeForce4 Ti 4400", 3), ("4200", "GeForce4 Ti 4200", 3),
]
AMD = [
    ("6990", "Radeon HD 6990", 3), ("6970", "Radeon HD 6970", 3), ("6950", "Radeon HD 6950", 3),
    ("6870", "Radeon HD 6870", 3), ("6850", "Radeon HD 6850", 3), ("6350", "Radeon HD 6350", 3),
    ("5970", "Radeon HD 5970", 3), ("5870", "Radeon HD 5870", 3), ("5850", "Radeon HD 5850", 3),
    ("5830", "Radeon HD 5830", 3), ("5770", "Radeon HD 5770", 3), ("5750", "Radeon HD 5750", 3),
    ("5670", "Radeon HD 5670", 3), ("5650", "Radeon HD 5650", 3), ("5450", "Radeon HD 5450", 3),
    ("4890", "Radeon HD 4890", 3), ("4870 X2", "Radeon HD 4870 X2", 3), ("4870", "Radeon HD 4870", 3),
    ("4850 X2", "Radeon HD 4850 X2", 3), ("4850", "Radeon HD 4850", 3), ("4830", "Radeon HD 4830", 3),
    ("4670", "Radeon HD 4670", 3), ("4650", "Radeon HD 4650", 3), ("4550", "Radeon HD 4550", 3),
    ("3870 X2", "Radeon HD 3870 X2", 3), ("3870", "Radeon HD 3870", 3), ("3850 X2", "Radeon HD 3850 X2", 3),
    ("3850", "Radeon HD 3850", 3), ("3670", "Radeon HD 3670", 3), ("3450", "Radeon HD 3450", 2),
    ("2900", "Radeon HD 2900", 3), ("2600", "Radeon HD 2600", 3), ("2400", "Radeon HD 2400", 3),
    ("1950", "Radeon X1950", 3), ("1900", "Radeon X1900", 3), ("1800", "Radeon X1800", 3),
    ("1650", "Radeon X1650", 3), ("1600", "Radeon X1600", 3), ("1050", "Radeon X1050", 2),
    ("X850", "Radeon X850", 3), ("X800", "Radeon X800", 3), ("X700", "Radeon X700", 2),
    ("X600", "Radeon X600", 2), ("X550", "Radeon X550", 2), ("X300", "Radeon X300", 2),
    ("9800", "Radeon 9800", 3), ("9700", "Radeon 9700", 3), ("9600", "Radeon 9600", 3),
    ("9550", "Radeon 9550", 3), ("9500", "Radeon 9500", 3), ("9250", "Radeon 9250", 2),
    ("9200", "Radeon 9200", 2), ("9100", "Radeon 9100", 2), ("9000", "Radeon 9000", 2),
    ("8500", "Radeon 8500", 2), ("7500", "Radeon 7500", 2),
]
S3 = [("440 GTX", "Chrome 440 GTX", 2), ("430 GT", "Chrome 430 GT", 1)]

# Review articles placed before a key's search pages.
EXTRA = {
    "GTX 580": [
        ("GeForce GTX 580 review", "TechPowerUp", "https://techpowerup.com/reviews/NVIDIA/GeForce_GTX_580"),
        ("GeForce GTX 580 SLI review", "TechPowerUp", "https://techpowerup.com/reviews/NVIDIA/GeForce_GTX_580_SLI"),
    ],
}
# Rows dropped from a key's search pages to make room for its articles.
EXTRA_REPLACES = {}

OTHER = [("", "https://www.tomshardware.com/reviews/gpu-hierarchy,4388.html", "GPU hierarchy @ Tom's Hardware")]

DRIVERS = {
    "Nvidia": [
        ("NVIDIA driver downloads", "https://www.nvidia.com/en-us/drivers/"),
        ("GeForce drivers", "https://www.nvidia.com/en-us/geforce/drivers/"),
        ("NVIDIA advanced driver search", "https://www.nvidia.com/Download/Find.aspx"),
        ("NVIDIA Unix drivers", "https://www.nvidia.com/en-us/drivers/unix/"),
        ("CUDA toolkit downloads", "https://developer.nvidia.com/cuda-downloads"),
    ],
    "Amd": [
        ("AMD drivers and support", "https://www.amd.com/en/support/download/drivers.html"),
        ("AMD Software: Adrenalin Edition", "https://www.amd.com/en/products/software/adrenalin.html"),
        ("AMD support", "https://www.amd.com/en/support"),
    ],
    "S3": [
        ("S3 Graphics drivers (Microsoft Update Catalog)", "https://www.catalog.update.microsoft.com/Search.aspx?q=S3+Graphics"),
        ("S3 Chrome drivers (Microsoft Update Catalog)", "https://www.catalog.update.microsoft.com/Search.aspx?q=S3+Chrome"),
    ],
    "Other": [
        ("Display drivers (Microsoft Update Catalog)", "https://www.catalog.update.microsoft.com/Search.aspx?q=display+driver"),
    ],
}


def c(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def review_rows(keys):
    rows = []
    for key, model, n in keys:
        extra = EXTRA.get(key, [])
        for shown, site, url in extra:
            rows.append((key, url, f"{shown} @ {site}"))
        sites = [TPU, TOMS, ARS][:n]
        sites = sites[:len(sites) - EXTRA_REPLACES.get(key, 0)] if extra else sites
        for site, pattern in sites:
            rows.append((key, pattern.format(quote_plus(model)), f"{model} @ {site}"))
    return rows


def table(name, rows):
    out = [f"const ReviewLink {name}[] = {{"]
    for key, url, label in rows:
        out.append(f"    {{{c(key)}, {c(url)}, {c(label)}}},")
    out.append("    {nullptr, nullptr, nullptr},")
    out.append("};")
    return "\n".join(out)


def main():
    nv, amd, s3 = review_rows(NVIDIA), review_rows(AMD), review_rows(S3)
    assert len(nv) == 163 and len(amd) == 156 and len(s3) == 3, (len(nv), len(amd), len(s3))
    parts = [
        "// Generated by tools/make_link_tables.py: edit the lists there and run it.",
        "// The Tools page's review links (one row per link, a key repeated on",
        "// consecutive rows) and the GPU makers' driver-download pages.",
        '#include "links/LinkTables.h"',
        "",
        "namespace quarvel {",
        "",
        table("kNvidiaReviewLinks", nv),
        "",
        table("kAmdReviewLinks", amd),
        "",
        table("kS3ReviewLinks", s3),
        "",
        table("kOtherReviewLinks", OTHER),
    ]
    for vendor, rows in DRIVERS.items():
        parts.append("")
        parts.append(f"const DriverLink k{vendor}DriverLinks[] = {{")
        for label, url in rows:
            parts.append(f"    {{{c(label)}, {c(url)}}},")
        parts.append("    {nullptr, nullptr},")
        parts.append("};")
    parts += ["", "} // namespace quarvel", ""]
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(parts))


main()
