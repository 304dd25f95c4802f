#!/usr/bin/env python3
"""The modern GPU tables against their checker and an outside oracle.

    gpudb_tables_check.py SOURCE_DIR [PCI_IDS]

1. The checker (tools/gpudb_modern.py) accepts the shipped CSV files, and
   refuses each of a table of bad rows with the file and line of the row.
2. Names: every row whose vendor and device the PCI ID list (Debian's pci.ids,
   /usr/share/misc/pci.ids unless given) names is checked against its entry,
   "Chip [Product]" or "Chip [A/B/C]": the row's name without the maker
   matches the product (one of the listed ones), and its chip the entry's.
   The list names device IDs, not revisions: of rows sharing an ID one must
   carry a listed name, unless they are all told apart by revision and the
   list names only products the table carries under no ID. A row whose source notes "pci.ids" (the maker's name
   differs from the list's, and the row says how) needs no match. The list's
   age decides how many rows it can check: a newer product is simply not
   listed yet.
"""
import csv
import os
import re
import subprocess
import sys
import tempfile

SRC = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
PCI_IDS = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/misc/pci.ids"
CHECKER = os.path.join(SRC, "tools", "gpudb_modern.py")
TABLES = [os.path.join(SRC, "engine", "gpudb", "modern", n) for n in ("nvidia.csv", "amd.csv", "intel.csv")]
MAKERS = {"10DE": "NVIDIA ", "1002": "AMD ", "8086": "Intel "}
faults = []


def fault(text):
    faults.append(text)
    print("FAIL: " + text)


# ---------------------------------------------------------------- checker

def run_checker(*paths):
    return subprocess.run([sys.executable, CHECKER, "check", *paths], capture_output=True, text=True)


HEADER = ("vendor,device,revision,subsys_vendor,subsys_device,name,chip,architecture,shaders,tmus,rops,"
          "bus_width,memory_type,tdp_w,year,source\n")
GOOD = "10DE,2684,,,,NVIDIA GeForce RTX 4090,AD102,Ada Lovelace,16384,512,176,384,GDDR6X,450,2022,maker's product page\n"


def check_checker():
    r = run_checker(*TABLES)
    if r.returncode != 0:
        fault("the shipped tables fail the checker:\n" + r.stderr)
    # (what the file holds after the header, the line the fault is on, a part of the message)
    bad = [
        ("10de,2684,,,,NVIDIA X,AD102,Ada,1,1,1,32,GDDR6,1,2022,s\n", 2, "vendor '10de'"),
        ("10DE,268,,,,NVIDIA X,AD102,Ada,1,1,1,32,GDDR6,1,2022,s\n", 2, "device '268'"),
        ("10DE,2684,C,,,NVIDIA X,AD102,Ada,1,1,1,32,GDDR6,1,2022,s\n", 2, "revision 'C'"),
        ("10DE,2684,,10DE,,NVIDIA X,AD102,Ada,1,1,1,32,GDDR6,1,2022,s\n", 2, "both or neither"),
        ("10DE,2684,,,,,AD102,Ada,1,1,1,32,GDDR6,1,2022,s\n", 2, "name is empty"),
        ("10DE,2684,,,,NVIDIA X,,Ada,1,1,1,32,GDDR6,1,2022,s\n", 2, "chip is empty"),
        ("10DE,2684,,,,NVIDIA X,AD102,Ada,1,1,1,32,GDDR6,1,2022,\n", 2, "source is empty"),
        ("10DE,2684,,,,GeForce X,AD102,Ada,1,1,1,32,GDDR6,1,2022,s\n", 2, "start with 'NVIDIA '"),
        ("1002,744C,C8,,,AMD X,Navi 31,RDNA 3,1,1,1,32,GDDR6,1,2022,s\n", 2, "vendor 1002 in the file of 10DE"),
        ("10DE,2684,,,,NVIDIA X,AD102,Ada,0,1,1,32,GDDR6,1,2022,s\n", 2, "shaders '0'"),
        ("10DE,2684,,,,NVIDIA X,AD102,Ada,1,x,1,32,GDDR6,1,2022,s\n", 2, "tmus 'x'"),
        ("10DE,2684,,,,NVIDIA X,AD102,Ada,1,1,2000,32,GDDR6,1,2022,s\n", 2, "rops '2000'"),
        ("10DE,2684,,,,NVIDIA X,AD102,Ada,1,1,1,16,GDDR6,1,2022,s\n", 2, "bus_width '16'"),
        ("10DE,2684,,,,NVIDIA X,AD102,Ada,1,1,1,32,GDDR6,9999,2022,s\n", 2, "tdp_w '9999'"),
        ("10DE,2684,,,,NVIDIA X,AD102,Ada,1,1,1,32,GDDR6,1,2011,s\n", 2, "year '2011'"),
        ("10DE,2684,,,,NVIDIA X,AD102,Ada,1,1,1,32,GDDR6,1,2027,s\n", 2, "year '2027'"),
        ("10DE,2684,,,,NVIDIA X,AD102,Ada,1,1,1,32,GDDR6,1,,s\n", 2, "year ''"),
        ("10DE,2684,,,,NVIDIA X,AD102,Ada,1,1,1,32,GDDR9,1,2022,s\n", 2, "memory_type 'GDDR9'"),
        ("10DE,2684,,,,NVIDIA X,AD102,Ada,1,1,1,32,gddr6,1,2022,s\n", 2, "memory_type 'gddr6'"),
        ("10DE,2684,,,,NVIDIA X\u2122,AD102,Ada,1,1,1,32,GDDR6,1,2022,s\n", 2, "printable ASCII"),
        ("10DE,2684,,,,NVIDIA X,AD102,Ada,1,1,1,32,GDDR6,1,2022\n", 2, "15 fields"),
        (GOOD + GOOD, 3, "same vendor, device, revision and subsystem as"),
        (GOOD + '10DE,2685,,,,"NVIDIA Y,\nZ",AD102,Ada,1,1,1,32,GDDR6,1,2022,s\n' + GOOD, 5, "same vendor"),
        (GOOD + "\n", 3, "empty line"),
    ]
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "nvidia.csv")
        for body, line, message in bad:
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(HEADER + body)
            r = run_checker(path)
            where = "%s:%d: " % (path, line)
            if r.returncode != 1 or not any(l.startswith(where) and message in l for l in r.stderr.splitlines()):
                fault("checker on %r: wanted exit 1 and '%s...%s', got %d:\n%s"
                      % (body, where, message, r.returncode, r.stderr))
        # file-level faults
        for data, message in [(b"\xef\xbb\xbf" + HEADER.encode() + GOOD.encode(), ":1: byte-order mark"),
                              (HEADER.encode() + GOOD.encode().replace(b"\n", b"\r\n"), ":2: CR in the file"),
                              (b"vendor,device\n" + GOOD.encode(), ":1: header must be"),
                              (HEADER.encode() + b"10DE,2684,,,,NVIDIA \xff\n", ":2: not UTF-8")]:
            with open(path, "wb") as f:
                f.write(data)
            r = run_checker(path)
            if r.returncode != 1 or message not in r.stderr:
                fault("checker: wanted exit 1 and '%s', got %d: %s" % (message, r.returncode, r.stderr))
        # a good file passes, and the generator writes one initialiser per row
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(HEADER + GOOD + "10DE,2685,A1,1043,8888,NVIDIA Y \"Z\",AD102,,,,,,,,2023,s\n")
        r = run_checker(path)
        if r.returncode != 0 or "2 rows" not in r.stdout:
            fault("checker refuses a good file: %s %s" % (r.stdout, r.stderr))
        out = os.path.join(tmp, "rows.inc")
        r = subprocess.run([sys.executable, CHECKER, "generate", out, path], capture_output=True, text=True)
        text = open(out).read() if r.returncode == 0 else ""
        for want in ['{0x10DE, 0x2684, -1, -1, -1, "NVIDIA GeForce RTX 4090", "AD102", "Ada Lovelace", 16384, 512, '
                     '176, 384, "GDDR6X", 450, 2022},',
                     '{0x10DE, 0x2685, 0xA1, 0x1043, 0x8888, "NVIDIA Y \\"Z\\"", "AD102", "", 0, 0, 0, 0, "", 0, 2023},',
                     "nvidia.csv:2", "nvidia.csv:3"]:
            if want not in text:
                fault("generated rows lack %s:\n%s%s" % (want, text, r.stderr))


# ---------------------------------------------------------------- pci.ids

def read_pci_ids(path):
    """{(VENDOR, DEVICE): entry} of the device lines (upper-case hex)."""
    entries, vendor = {}, None
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("C "):
                break
            m = re.match(r"([0-9a-fA-F]{4})  (.*)$", line)
            if m:
                vendor = m.group(1).upper()
                continue
            m = re.match(r"\t([0-9a-fA-F]{4})  (.*)$", line)
            if m and vendor:
                entries[(vendor, m.group(1).upper())] = m.group(2).strip()
    return entries


def split_entry(entry):
    """(chip, products text) of "Chip [Products]"; (None, entry) without brackets."""
    m = re.match(r"(.*?)\s*\[(.*)\]$", entry)
    if not m:
        return None, entry
    return m.group(1), m.group(2)


def norm(text):
    text = re.sub(r"\s*\([^)]*\)$", "", text)  # a qualifier such as "(Ice Lake)"
    return re.sub(r"\s+", " ", text).strip().lower()


def word_prefixes(text):
    words = text.split()
    return [" ".join(words[:k]) for k in range(len(words))]


def candidates(products):
    """Every product a list such as "Radeon 540/540X/550 / RX 540X/550" names:
    groups split at " / ", items at "/", and a later item completed with the
    leading words of its group's first item and of the list's first item
    ("Radeon RX 7900 XT/7900 XTX" names "Radeon RX 7900 XTX")."""
    out = {norm(products)}
    groups = [[i.strip() for i in g.split("/") if i.strip()] for g in re.split(r"\s+/\s+", products)]
    groups = [g for g in groups if g]
    if not groups:
        return out
    first = groups[0][0]
    for g in groups:
        for item in g:
            for a in word_prefixes(first):
                for b in word_prefixes(g[0]):
                    out.add(norm(" ".join(x for x in (a, b, item) if x)))
    return out


def name_matches(name, products):
    n = norm(name)
    for c in candidates(products):
        # "Radeon Vega Series" names a family: every "Radeon Vega ..." product
        if n == c or (c.endswith(" series") and n.startswith(c[:-len(" series")] + " ")):
            return True
    return False


def chip_key(text):
    return re.sub(r"[\s\-_]", "", text).lower()


def chip_matches(row_chip, chips):
    """The row's chip is one of "Navi 10 XL/XT" or "Curacao XT / Trinidad XT"
    (its start: "AD102" for "AD102GL")."""
    b = chip_key(row_chip)
    for part in re.split(r"/", chips):
        a = chip_key(part)
        if a and (a.startswith(b) or b.startswith(a)):
            return True
    first = chips.split("/")[0].split()
    for part in chips.split("/")[1:]:  # "Vega 10 XL/XT": "Vega 10 XT"
        a = chip_key(" ".join(first[:-1] + [part.strip()]))
        if a.startswith(b) or b.startswith(a):
            return True
    return False


def check_names():
    if not os.path.isfile(PCI_IDS):
        fault("%s is missing: tools/setup.sh installs Debian's pci.ids package" % PCI_IDS)
        return
    ids = read_pci_ids(PCI_IDS)
    if len(ids) < 10000:
        fault("%s lists only %d devices: not the PCI ID list" % (PCI_IDS, len(ids)))
        return
    # The list names a device ID, not a revision or a subsystem: where several
    # rows share an ID, the list may name any one of their products, so
    # there one of the rows must carry a listed name; every row's chip must
    # match.
    checked = 0
    groups = {}
    for path in TABLES:
        with open(path, encoding="utf-8", newline="") as f:
            reader = csv.DictReader(f)
            for row in reader:
                row["where"] = "%s:%d" % (os.path.relpath(path, SRC), reader.line_num)
                groups.setdefault((row["vendor"], row["device"]), []).append(row)
    known = {norm(r["name"][len(MAKERS.get(v, "")):]) for (v, _), rs in groups.items() for r in rs}
    for (vendor, device), rows in groups.items():
        entry = ids.get((vendor, device))
        if entry is None:
            continue
        checked += len(rows)
        chip, products = split_entry(entry)
        if chip is None and re.search(r"\bcontroller\b", entry, re.I):
            continue  # a description ("Integrated Graphics Controller"), no product name
        maker = MAKERS.get(vendor, "")
        def product(row):
            return row["name"][len(maker):] if row["name"].startswith(maker) else row["name"]
        # a row whose source notes how the maker's name differs from the
        # list's (FORMAT.md: take the maker's and note it) needs no match
        def noted(row):
            return "pci.ids" in row["source"]
        if chip is None:
            # "HD Graphics 530": a product, or a chip name alone ("GA106")
            ok = [r for r in rows
                  if noted(r) or name_matches(product(r), products) or chip_key(r["chip"]) == chip_key(entry)]
        else:
            ok = [r for r in rows if noted(r) or name_matches(product(r), products)]
            for r in rows:
                if not chip_matches(r["chip"], chip):
                    fault("%s: chip '%s', pci.ids %s:%s says '%s'" % (r["where"], r["chip"], vendor, device, entry))
        keyed = all(r["revision"] or r["subsys_vendor"] for r in rows)
        if not ok and keyed and chip is not None and not (candidates(products) & known):
            # rows told apart by revision, and the list names only products
            # the table does not carry under any ID (laptop parts of a desktop
            # chip's ID): the list cannot say which name is right
            print("note: %s: pci.ids %s:%s names only '%s', none of them a product of the table"
                  % (rows[0]["where"], vendor, device, products))
            continue
        if not ok:
            fault("%s: %s, pci.ids %s:%s says '%s'"
                  % (rows[0]["where"], " / ".join("'%s'" % r["name"] for r in rows), vendor, device, entry))
    print("pci.ids checked %d rows" % checked)


check_checker()
check_names()
if faults:
    print("%d fault(s)" % len(faults))
    sys.exit(1)
print("ok")
