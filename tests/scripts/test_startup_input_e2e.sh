#!/usr/bin/env bash
# The viewer answers input from the moment its window shows: as soon as the
# main window is visible (the start-up probes still running), the driver
# moves the pointer onto the OpenGL demo list and presses the button, then
# presses Down and Return, all as real input. The list's selection must have
# moved to the second demo, the viewer must still run and end with 0 when
# closed. Its start-up trace must show the window shown after the dialog's
# initialisation returned, with no page but the first tab's made before it,
# and the list opened by the click.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
need_files "$BIN/quarvel.exe" "$DRIVER"

# The demo list's first two entries (the OpenGL demo catalogue's order).
FIRST_DEMO='GL 4.x - Tessellation'
SECOND_DEMO='GL 3.x - Illuminated Torus'
trace=$work/trace.txt

for attempt in 1 2 3; do
    rm -f "$trace"
    drive "input-$attempt" "
start exe=$BIN/quarvel.exe cwd=$BIN env=QUARVEL_STARTUP_TRACE=$(winepath_of "$trace")
wait-window as=main title-contains=Brindlo timeout=30000
click-control id=1135 key=click
keys seq=down
keys seq=enter
text id=1135 key=selected
title key=still_running glob=Brindlo*
$FACTS_FINAL
text id=1135 key=selected_later
close
wait-exit expect=0 timeout=30000"
    check "input-$attempt" selected "$SECOND_DEMO"
    check "input-$attempt" selected_later "$SECOND_DEMO"
    [ "$(value "input-$attempt" selected)" != "$FIRST_DEMO" ] || fail "the selection did not move"

    need_files "$trace"
    # The moments of the trace: "step NAME BEGIN END".
    at() { awk -v n="$1" -v f="$2" '$1 == "step" && $2 == n { print $f; exit }' "$trace"; }
    dialog_end=$(at dialog 4)
    shown=$(at shown 3)
    dropdown=$(at dropdown 3)
    [ -n "$dialog_end" ] && [ -n "$shown" ] || { cat "$trace"; fail "the trace has no dialog or shown step"; }
    awk -v d="$dialog_end" -v s="$shown" 'BEGIN { exit !(s >= d) }' ||
        { cat "$trace"; fail "the window showed inside the dialog's initialisation (shown $shown, dialog ended $dialog_end)"; }
    early=$(awk -v s="$shown" '$1 == "begin" && $2 ~ /^page\./ && $2 != "page.adapter" && $3 < s { print $2 }' "$trace")
    [ -z "$early" ] || { cat "$trace"; fail "pages made before the window showed: $early"; }
    [ -n "$dropdown" ] || { cat "$trace"; fail "the click did not open the demo list"; }
    echo "attempt $attempt: shown at $shown ms, list opened at $dropdown ms"
done
echo "PASS"
