#!/usr/bin/env bash
# The portable 64-bit archive end to end: tools/package.sh packs this build's
# programs; the archive holds exactly the three programs, the media folder,
# pci.ids, the README and the notices (nothing of the test bed) and matches
# SHA256SUMS.
# Unpacked into a fresh folder with a blank in its name, the viewer runs from
# there with another fresh folder as its working folder: a headless export, a
# timed OpenGL 2 benchmark that reads a texture, the knot model and the HDR
# cross, and a timed OpenCL benchmark that reads its kernel file. Wine's file
# trace shows every file the programs open or look for: none outside the two
# folders (Wine's own C: drive and /usr aside), and bench_result.csv lands in
# the working folder with one row per run.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
# A user's machine: no stand-ins on the search path, no simulated profile.
unset WINEPATH QUARVEL_SIM_PROFILE

version=$(git -C "$ROOT" show HEAD:CMakeLists.txt | sed -n 's/^project(Quarvel VERSION \([0-9.]*\).*/\1/p')
[ -n "$version" ] || fail "no project VERSION in HEAD's CMakeLists.txt"
name=quarvel-$version-win64
"$ROOT/tools/package.sh" --prebuilt "$BUILD" --out "$work/dist" > "$work/package.txt" 2>&1 ||
    { cat "$work/package.txt"; fail "package.sh failed"; }
[ -f "$work/dist/$name.zip" ] || fail "no $name.zip"
(cd "$work/dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the archive"

# Exactly the programs, pci.ids, the README, the notices and the build's media folder.
{
    printf '%s\n' "$name/quarvel.exe" "$name/gpu.exe" "$name/pelicor.exe" "$name/README.txt" \
        "$name/THIRD-PARTY-NOTICES.txt" "$name/pci.ids"
    (cd "$BUILD/bin" && find media -type f | sed "s|^|$name/|")
} | sort > "$work/expected.txt"
python3 -c 'import sys, zipfile; print("\n".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' \
    "$work/dist/$name.zip" > "$work/listed.txt"
diff "$work/expected.txt" "$work/listed.txt" || fail "the archive does not hold exactly the expected files"
grep -i -E '\.(dll|ini)$|uidriver|standin|profiles/|(^|/)test_' "$work/listed.txt" && fail "test bed in the archive"
grep -q "$name/media/qjulia_kernel.cl" "$work/listed.txt" || fail "no OpenCL kernel in the archive"

app="$work/Quarvel portable"
mkdir -p "$app" "$work/bench run"
python3 -m zipfile -e "$work/dist/$name.zip" "$app"
app=$app/$name
for f in quarvel.exe gpu.exe pelicor.exe pci.ids; do
    cmp -s "$app/$f" "$BUILD/bin/$f" || fail "$f differs from the build's"
done
# The texts: CR LF line ends, the user README's sections, each notice's licence.
for f in README.txt THIRD-PARTY-NOTICES.txt; do
    [ "$(grep -c $'\r$' "$app/$f")" -eq "$(wc -l < "$app/$f")" ] || fail "$f has lines without CR LF"
done
for heading in "## Running the portable build on Windows" "## Command-line options" "## Files the programs write" \
    "## What goes over the network"; do
    grep -q "^$heading" "$app/README.txt" || fail "README.txt lacks \"$heading\""
done
grep -q -e "For developers" -e "^!\[" "$app/README.txt" && fail "README.txt holds the developers' part or pictures"
for licence in "Redistribution and use in source and binary forms" "GCC RUNTIME LIBRARY EXCEPTION" \
    "License: ZPL-2.1" "Permission is hereby granted" "License: GPL-2+ or BSD-3-clause"; do
    grep -q "$licence" "$app/THIRD-PARTY-NOTICES.txt" || fail "the notices lack \"$licence\""
done
for part in GLEW stb_image nlohmann-json winpthreads libstdc++ pci.ids; do
    grep -q "$part" "$app/THIRD-PARTY-NOTICES.txt" || fail "the notices do not name $part"
done

# run NAME ARGS...: the unpacked viewer in the working folder, with Wine's file
# trace in $work/NAME.trace; fails when it does not exit by itself or with 0.
run() {
    local what=$1 rc=0
    shift
    (cd "$work/bench run" && WINEDEBUG=trace+file timeout 120 $RUN "$app/quarvel.exe" "$@") \
        > "$work/$what.out" 2> "$work/$what.trace" || rc=$?
    [ $rc -eq 0 ] || { tail -n 5 "$work/$what.out"; fail "$what: the viewer exited with $rc"; }
}
run export /export_report=report.txt /export_xml=report.xml
python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' "$work/bench run/report.xml" ||
    fail "report.xml is not well-formed"
grep -q . "$work/bench run/report.txt" || fail "report.txt is empty"
run gl2 /start_demo_gl2_hdr_dof /demo_win_width=320 /demo_win_height=240 /bench_duration=1000 \
    /bench_log_results /close_app_end_of_demo
run cl /start_demo_cl_julia /cl_cpu /cl_julia_rtt_size=128 /cl_duration=1000 /cl_log_results /close_app_end_of_demo

# Every Windows path in the traces: inside the program's folder or the
# working folder, or Wine's own (C: and /usr); and the media and the kernel
# were read from the unpacked folder.
python3 - "$(winepath_of "$app")" "$(winepath_of "$work/bench run")" "$work" > "$work/paths.txt" <<'PY' ||
import os, re, sys
app, cwd, work = sys.argv[1].lower(), sys.argv[2].lower(), sys.argv[3]
allowed = [app + "\\", cwd + "\\", "c:\\", "z:\\usr\\"]
needed = {"gl2": ["media\\textures\\hdr_dof_tex.jpg", "media\\models\\knot.3ds", "media\\textures\\galileo_cross.hdr"],
          "cl": ["media\\qjulia_kernel.cl"]}
bad = []
for run in ("export", "gl2", "cl"):
    text = open(os.path.join(work, run + ".trace"), errors="replace").read()
    path = r'L"(?:\\\\\?\?\\\\)?([A-Za-z]:\\\\[^"]*)"'
    norm = lambda p: p.replace("\\\\", "\\").replace("/", "\\").lower()
    paths = {norm(m.group(1)) for m in re.finditer(path, text)}
    # Wine names the Unix file of each name it found.
    found = {norm(m.group(1)) for m in re.finditer(r"nt_to_unix_file_name_no_root " + path + ' -> "', text)}
    bad += ["%s: looked up outside the folders: %s" % (run, p) for p in sorted(paths)
            if not any((p + "\\").startswith(a) for a in allowed)]
    bad += ["%s: did not find %s" % (run, f) for f in needed.get(run, []) if app + "\\" + f not in found]
print("\n".join(bad))
sys.exit(1 if bad else 0)
PY
    fail "$(head -n 5 "$work/paths.txt")"

# The benchmark log in the working folder: its header and one row per run.
csv="$work/bench run/bench_result.csv"
[ -f "$csv" ] || fail "no bench_result.csv in the working folder"
[ ! -e "$app/bench_result.csv" ] || fail "bench_result.csv written beside the program"
python3 - "$csv" <<'PY' || fail "bench_result.csv: $(cat "$csv")"
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="")))
assert len(rows) == 3, rows
assert all(len(r) == len(rows[0]) for r in rows), rows
PY
# Nothing but the viewer's own log appeared beside the program.
(cd "$app" && find . -type f | sed 's|^\./||' | sort) > "$work/after.txt"
grep -v -x -F -f <(sed "s|^$name/||" "$work/listed.txt") "$work/after.txt" | grep -v -x nuvra_log.txt &&
    fail "files written beside the program"
echo "package: $name.zip unpacked and run from \"$app\""
