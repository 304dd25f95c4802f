#!/usr/bin/env bash
# The viewer's seven tab pages: every control of each page with its kind and
# label in quarvel_pages.rc (page_resources_check.py), then the pages laid out
# under Wine as the main window holds them (pages_preview.exe --check: nothing
# outside the visible page, no overlaps, no text wider than its control, the
# vendor logo uncovered), and a screenshot of the seven pages filled with
# sample texts saved as <build>/screenshots/pages.png.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"

python3 "$ROOT/tests/scripts/page_resources_check.py" "$ROOT"

[ -f "$BIN/pages_preview.exe" ] || { echo "FAIL: $BIN/pages_preview.exe not built"; exit 1; }
status=0
$RUN "$BIN/pages_preview.exe" --check --out "$work/layout.txt" </dev/null >"$work/run.log" 2>&1 || status=$?
[ -s "$work/layout.txt" ] || { cat "$work/run.log"; echo "FAIL: no layout report"; exit 1; }
tr -d '\r' < "$work/layout.txt" > "$work/layout.log"
cat "$work/layout.log"
[ "$status" -eq 0 ] || { echo "FAIL: $status layout fault(s)"; exit 1; }
grep -qx "faults: 0" "$work/layout.log" || { echo "FAIL: layout report incomplete"; exit 1; }

# Screenshots of the seven pages filled with sample texts, for people to look at.
steps=()
for id in 130 131 160 175 179 190 133; do
    steps+=(start exe="$BIN/pages_preview.exe" args="--only $id" cwd="$work"
            wait-window title="Quarvel pages preview" sleep ms=500
            screenshot file="$work/page$id.bmp" x=0 y=0 w=460 h=470
            close wait-exit expect=0)
done
$RUN "$DRIVER" --timeout 20000 "${steps[@]}" </dev/null >"$work/shots.txt" 2>&1 ||
    { cat "$work/shots.txt"; echo "FAIL: screenshots"; exit 1; }
convert \( "$work/page130.bmp" "$work/page131.bmp" "$work/page160.bmp" "$work/page175.bmp" +append \) \
        \( "$work/page179.bmp" "$work/page190.bmp" "$work/page133.bmp" +append \) \
        -append "$SHOTS/pages.png"
echo "PASS (screenshot $SHOTS/pages.png)"
