#!/usr/bin/env bash
# The UI driver against uitarget.exe, a small window with a menu, buttons,
# lists, accelerators and message boxes: every kind of step once, its
# key=value output, its failure and usage exits, and a screenshot saved as
# <build>/screenshots/uidriver-smoke.png.
# The driver's stderr goes to files: a Wine service that a program starts
# inherits its handles and would keep CTest's pipe open.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"

# want KEY VALUE: the output has the line KEY=VALUE.
want() { check out "$1" "$2"; }

cat > "$work/smoke.txt" <<EOF
# uitarget: main window, menu, buttons, message boxes
start exe=$BIN/uitarget.exe args="--title \"UiTarget Smoke\" --exit-code 7" cwd=$work
wait-window as=main title-contains=Smoke
title expect="UiTarget Smoke"
window-size expect=400x300
client-size key=client
text id=1002 expect=Ready
items id=1003 contains="54.0°C"
items id=1004 expect="Simplified | Detailed | Übersicht"
menu-text id=32771 expect="Detailed mode"
menu-items contains="105:E&xit"
command id=32771
sleep ms=300
menu-text id=32771 key=toggled expect="Simplified mode"
click id=1006
click id=1006
sleep ms=300
text id=1002 key=count expect="Clicks: 2"
EOF

$RUN "$DRIVER" --timeout 15000 --script "$work/smoke.txt" \
    click id=1001 \
    wait-dialog as=question owner=main title="UiTarget Question" \
    statics expect="Save the changes?" \
    click id=6 \
    wait-gone \
    use win=main \
    text id=1002 key=answer expect="Answer: yes" \
    keys seq="alt+?" \
    wait-dialog as=about \
    statics key=about_statics glob="UiTarget v1.0*" \
    keys seq=enter \
    wait-gone win=about \
    use win=main \
    click-at x=120 y=205 \
    type text="Grüße" \
    text id=1005 key=typed \
    pixel x=20 y=45 expect=118,185,0 \
    pixel x=9 y=37 key=border expect=#505050 \
    pixel-stats x=10 y=38 w=300 h=20 colour=118,185,0 min=0.99 \
    watch-changes ms=3500 x=0 y=0 w=200 h=30 min=2 \
    region-hash x=10 y=38 w=300 h=20 key=bar_hash \
    screenshot file="$work/window.bmp" \
    command id=32772 \
    wait-dialog as=info \
    statics key=info_statics \
    click id=1 \
    wait-gone \
    use win=main \
    keys seq="alt+f x" \
    wait-exit expect=7 \
    > "$work/out.txt" 2> "$work/err.txt" || { cat "$work/out.txt" "$work/err.txt"; fail "the driver failed"; }
cat "$work/out.txt"

want title "UiTarget Smoke"
want window_size 400x300
want text.1002 Ready
want items.1003 "GeForce GTX 580 | Radeon HD 6970 | Temperature 54.0°C"
want menu.32771 "Detailed mode"
want toggled "Simplified mode"
want count "Clicks: 2"
want window "UiTarget Question"
want answer "Answer: yes"
want about_statics 'UiTarget v1.0\nA window for the UI driver'"'"'s tests.'
want typed "Grüße"
want pixel 118,185,0
want border 80,80,80
# Escapes keep a multi-line text on one line: LF then CR stays visible.
want info_statics '- GPU temp.: 54.0°C\n\r- Fan speed: 40.0%'
want exit_code 7
grep -q '^client=[0-9]*x[0-9]*$' "$work/out.txt" || fail "client size"
grep -q '^pid=[0-9][0-9]*$' "$work/out.txt" || fail "pid line"
grep -q '^bar_hash=[0-9a-f]\{16\}$' "$work/out.txt" || fail "hash line"
grep -q '^screenshot=400x300 ' "$work/out.txt" || fail "screenshot line"
[ "$(grep -c . "$work/out.txt")" -eq 47 ] || fail "one line per step: $(grep -c . "$work/out.txt") lines"

convert "$work/window.bmp" "$SHOTS/uidriver-smoke.png"
python3 - "$SHOTS/uidriver-smoke.png" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
w, h = struct.unpack(">II", data[16:24])
assert (w, h) == (400, 300), (w, h)
PY

# A failing step: exit code 1, an error line naming the step, and the started
# program is ended (a second driver finds no window of it).
set +e
$RUN "$DRIVER" --timeout 3000 start exe="$BIN/uitarget.exe" args="--title Doomed" wait-window \
    text id=1002 expect=Busy > "$work/fail.txt" 2> "$work/fail.err"
rc=$?
set -e
[ $rc -eq 1 ] || { cat "$work/fail.txt"; fail "a failed step must exit 1, not $rc"; }
grep -q '^error=step 3 (text, argument 7): expected "Busy", found "Ready"$' "$work/fail.txt" ||
    { cat "$work/fail.txt"; fail "error line"; }
grep -q 'uidriver: step 3' "$work/fail.err" || fail "message on stderr"
set +e
$RUN "$DRIVER" --timeout 1000 attach title=Doomed > "$work/gone.txt" 2>&1
rc=$?
set -e
[ $rc -eq 1 ] || fail "the program of a failed run must be ended"

# Mistakes in the command line: exit code 2 before anything runs.
set +e
$RUN "$DRIVER" start exe=x.exe clikc id=1 > "$work/usage.txt" 2>/dev/null
rc=$?
set -e
[ $rc -eq 2 ] || fail "a bad step name must exit 2, not $rc"
grep -q 'unknown step "clikc"' "$work/usage.txt" || fail "usage message"
$RUN "$DRIVER" --help 2>/dev/null | grep -q '^  wait-dialog' || fail "--help lists the steps"

echo "uidriver smoke ok"
