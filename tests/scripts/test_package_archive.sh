#!/usr/bin/env bash
# The portable archive's own rules, without running it (test_package_e2e
# unpacks and runs one):
#  - packing the same commit twice gives byte-identical archives;
#  - the version in its name and the README in it come from HEAD, not from an
#    edited working tree (a scratch repository with a committed and an
#    uncommitted README and version);
#  - README.txt and THIRD-PARTY-NOTICES.txt are UTF-8 with a byte-order mark
#    and CR LF (what Notepad reads as UTF-8), and "×" survives the round trip;
#  - every file README.txt names as one of the archive's is in the archive,
#    and it names every environment variable the programs read.
#   test_package_archive.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
need_files "$BUILD/CMakeCache.txt" "$BIN/quarvel.exe" "$BIN/gpu.exe" "$BIN/pelicor.exe"

version=$(git -C "$ROOT" show HEAD:CMakeLists.txt | sed -n 's/^project(Quarvel VERSION \([0-9.]*\).*/\1/p')
[ -n "$version" ] || fail "no project VERSION in HEAD's CMakeLists.txt"
name=quarvel-$version-win64

# pack REPO OUT: tools/package.sh of REPO packs this build into OUT.
pack() {
    "$1/tools/package.sh" --prebuilt "$BUILD" --out "$2" > "$work/package.txt" 2>&1 ||
        { cat "$work/package.txt"; fail "package.sh of $1 failed"; }
}

# ---- the same commit twice: the same bytes (a second apart, files copied anew)
pack "$ROOT" "$work/one"
sleep 1.1
pack "$ROOT" "$work/two"
[ -f "$work/one/$name.zip" ] || fail "no $name.zip: $(ls "$work/one")"
cmp "$work/one/$name.zip" "$work/two/$name.zip" || fail "two packs of one commit differ"
cmp "$work/one/SHA256SUMS" "$work/two/SHA256SUMS" || fail "the SHA256SUMS of two packs differ"
echo "reproducible: $name.zip"

# ---- the texts as Windows reads them
python3 - "$work/one/$name.zip" "$name" <<'PY' || fail "the archive's texts"
import sys, zipfile
archive, name = sys.argv[1:3]
z = zipfile.ZipFile(archive)
bad = []
for text in ("README.txt", "THIRD-PARTY-NOTICES.txt"):
    data = z.read(name + "/" + text)
    if not data.startswith(b"\xef\xbb\xbf"):
        bad.append(text + ": no UTF-8 byte-order mark: %r" % data[:8])
    try:
        body = data.decode("utf-8-sig")
    except UnicodeDecodeError as e:
        bad.append(text + ": not UTF-8: %s" % e)
        continue
    lines = body.split("\r\n")
    if any("\n" in l or "\r" in l for l in lines):
        bad.append(text + ": a line without CR LF")
    if text == "README.txt":
        if not lines[0].startswith("Quarvel "):
            bad.append("README.txt: first line %r" % lines[0])
        if "600 × 600" not in body:
            bad.append("README.txt: no \"600 × 600\" (the multiplication sign)")
print("\n".join(bad))
sys.exit(1 if bad else 0)
PY

# ---- file names and environment variables of the users' part
grep -rhoE '"QUARVEL_[A-Z_]+"' "$ROOT/engine" "$ROOT/viewer" "$ROOT/monitor" "$ROOT/report" "$ROOT/nuvra" \
    "$ROOT/standins/common" | tr -d '"' | sort -u > "$work/variables.txt"
[ -s "$work/variables.txt" ] || fail "no environment variables found in the sources"
grep -q -x QUARVEL_SIM_PROFILE "$work/variables.txt" || fail "the sources no longer read QUARVEL_SIM_PROFILE"
python3 - "$work/one/$name.zip" "$name" "$work/variables.txt" <<'PY' || fail "README.txt's names"
import re, sys, zipfile
archive, name, variables = sys.argv[1:4]
z = zipfile.ZipFile(archive)
entries = [n[len(name) + 1:] for n in z.namelist()]
inside = set(entries) | {e.rsplit("/", 1)[-1] for e in entries}
inside |= {e.split("/", 1)[0] for e in entries if "/" in e}  # the folders (media)
text = z.read(name + "/README.txt").decode("utf-8-sig")
lines = text.split("\r\n")
# What the programs write: the first column of the "Files the programs write" table.
written, table = set(), False
for line in lines:
    if line.startswith("## "):
        table = line == "## Files the programs write"
    elif table and line.startswith("| "):
        written |= set(re.findall(r"`([^`]+)`", line.split("|")[1]))
if not written:
    print("README.txt: no \"Files the programs write\" table")
    sys.exit(1)
# Named by the text as coming from elsewhere: the downloads beside the
# archive, the graphics driver's Vulkan loader and NVIDIA management library,
# and the system's Direct3D libraries.
elsewhere = {"quarvel-<version>-win64.zip", "quarvel-<version>-win32.zip", "vulkan-1.dll", "nvml.dll", "dxgi.dll",
             "d3d11.dll", "d3d12.dll"}
# Code blocks (``` fences) are examples, not names; they would also upset
# the pairing of the backquotes.
prose = re.sub(r"^```[^\n]*\n.*?^```[^\n]*$", "", text.replace("\r\n", "\n"), flags=re.M | re.S)
bad = []
for span in re.findall(r"`([^`]+)`", prose):
    for word in span.split():
        word = word.strip("\"'(),")
        if "=" in word or "\\" in word or ":" in word:
            continue  # an option's value or a user's path
        if not re.search(r"/|\.[A-Za-z][A-Za-z0-9]{0,3}$", word) or word.startswith("/"):
            continue  # not a file name (an option, a key)
        if word in inside or word in written or word in elsewhere:
            continue
        bad.append("README.txt names %s, which is not in the archive" % word)
named = set(re.findall(r"QUARVEL_[A-Z_]+", text))
bad += ["README.txt does not name %s" % v for v in open(variables).read().split() if v not in named]
print("\n".join(sorted(set(bad))))
sys.exit(1 if bad else 0)
PY
echo "README.txt: its file names are in the archive, every variable is named"

# ---- a dirty working tree: the version and the README of HEAD
repo=$work/repo
mkdir -p "$repo/tools"
cp "$ROOT/tools/package.sh" "$repo/tools/"
printf 'project(Quarvel VERSION 3.4.5 LANGUAGES CXX)\n' > "$repo/CMakeLists.txt"
printf '# Quarvel\n\nCommitted users'"'"' text.\n\n# For developers\n\nNot shipped.\n' > "$repo/README.md"
git -C "$repo" init -q
git -C "$repo" add -A
git -C "$repo" -c user.name=test -c user.email=test@localhost commit -q -m fixture
printf 'project(Quarvel VERSION 9.9.9 LANGUAGES CXX)\n' > "$repo/CMakeLists.txt"
printf '# Quarvel\n\nUncommitted edit.\n\n# For developers\n' > "$repo/README.md"
pack "$repo" "$work/dirty"
[ -f "$work/dirty/quarvel-3.4.5-win64.zip" ] || fail "a dirty tree: not named by HEAD's version: $(ls "$work/dirty")"
readme=$(python3 -c 'import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).read("quarvel-3.4.5-win64/README.txt").decode("utf-8-sig"))' \
    "$work/dirty/quarvel-3.4.5-win64.zip")
grep -q "Committed users' text." <<< "$readme" || fail "a dirty tree: README.txt is not HEAD's: $readme"
grep -q -e "Uncommitted" -e "Not shipped" <<< "$readme" && fail "a dirty tree: README.txt holds $readme"
grep -q "^Quarvel 3.4.5" <<< "$readme" || fail "a dirty tree: README.txt's version line: $readme"
echo "a dirty tree packs HEAD's version and README"
echo "package archive ok"
