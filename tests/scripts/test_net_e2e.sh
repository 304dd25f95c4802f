#!/usr/bin/env bash
# The update check and the validation submission end to end: quarvel.exe
# under Wine with /update_server= pointing at tools/http_test_server.py on a
# free loopback port, driven by uidriver.exe. The About page's "Check For
# Updates..." against an up-to-date answer, a newer version split across TCP
# segments and a silent server; the Tools page's "Submit" with an invalid
# e-mail, a stored record and a refused one ([_NULL_]); then "Check For
# Updates..." with nothing listening. The recorded request bytes are checked
# against the literal request formats, and the boxes' texts are read back.
# Screenshots stay in <build>/screenshots/net-*.png.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh" "$@"
SERVER="$ROOT/tools/http_test_server.py"
server_pid=""
on_exit '[ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null'
need_files "$BIN/quarvel.exe" "$DRIVER" "$SERVER"
SHOT_PREFIX=net

# start_server SCRIPT: the server on a free port, for at most 150 s.
start_server() {
    rm -f "$work/port"
    python3 "$SERVER" --script "$1" --record "$work/rec" --port-file "$work/port" --lifetime 150 &
    server_pid=$!
    for _ in $(seq 50); do
        [ -s "$work/port" ] && break
        sleep 0.1
    done
    [ -s "$work/port" ] || fail "the test server did not start"
    PORT=$(cat "$work/port")
}

TOOLS_TAB=$(tab_click Tools)
ABOUT_TAB=$(tab_click About)

# A box: wait for it, read it, press OK, wait until it is gone, back to PAGE.
box_steps() {
    local title=$1 key=$2 page=$3
    cat <<STEPS
wait-dialog as=$key title="$title" timeout=15000
statics key=$key
sleep ms=300
screenshot file=$work/main-$key.bmp
click id=1
wait-gone
use win=$page
STEPS
}

cat > "$work/replies.json" <<'EOF'
[
 {"segments": ["HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 8\r\n\r\n[1.11.1]"]},
 {"segments": ["HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n", "<p>[1.1", "1.2]</p>"],
  "pause_ms": 400, "hold_ms": 4000},
 {"segments": ["HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n[12345]"]},
 {"segments": ["HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n[_NULL_]"]},
 {"hold_ms": 12000}
]
EOF
start_server "$work/replies.json"

drive main "
start exe=$BIN/quarvel.exe cwd=$BIN args=\"/update_server=127.0.0.1:$PORT\"
wait-window as=main title-contains=Brindlo timeout=60000
$ABOUT_TAB
sleep ms=300
child has-id=1141 visible=1 as=about
text id=1141 key=button_before
click id=1141
$(box_steps "Quarvel Info" uptodate about)
text id=1141 key=button_after
click id=1141
wait-dialog as=newer title=\"Quarvel - Check For Update\" timeout=15000
text id=1082 key=newer
text id=1083 key=homepage_button
title key=newer_title
sleep ms=500
screenshot file=$work/main-newer.bmp
click id=1
wait-gone
use win=main
$TOOLS_TAB
sleep ms=300
child has-id=1139 visible=1 as=tools
text id=1141 key=default_name
set-text id=1140 text=\"john_doe@example.com\"
click id=1139
$(box_steps "Quarvel Error" bademail tools)
set-text id=1140 text=john.doe@example.com
click id=1139
$(box_steps "Quarvel Info" stored tools)
set-text id=1140 text=\"\"
set-text id=1141 text=\"\"
click id=1139
$(box_steps "Quarvel Error" refused tools)
screenshot file=$work/main-tools.bmp
use win=main
$ABOUT_TAB
sleep ms=300
use win=about
click id=1141
sleep ms=1500
screenshot screen=1 file=$work/main-checking.bmp
wait-dialog as=silent title=\"Quarvel - Check For Update\" timeout=12000
text id=1082 key=silent
click id=1
wait-gone
use win=about
text id=1141 key=button_end
use win=main
click id=1
wait-exit expect=0
"
kill "$server_pid" 2>/dev/null || true
wait "$server_pid" 2>/dev/null || true
server_pid=""

check main button_before "Check For Updates..."
check main uptodate "You have the latest version of Quarvel. Good!"
check main button_after "Check For Updates..."
check main newer "A newer version is available: 1.11.2"
check main homepage_button "Jump to Quarvel homepage"
check main default_name "Anonymous"
check main bademail "Invalid email format!"
check main stored 'Validation data successfully sent.\n\rYou will receive an email with the url of the validation data.\n\rThank you for your submission!'
check main refused "Could not send validation data. Sorry..."
check main silent "Unable to connect to 127.0.0.1. Check for Update failed."
check main button_end "Check For Updates..."

# The requests as the server received them: three update checks and two
# submissions (the invalid e-mail sent nothing).
count=$(ls "$work/rec" | grep -c '^request-')
[ "$count" = 5 ] || { ls "$work/rec"; fail "expected 5 requests, the server got $count"; }
pelicor_out=$(cd "$BIN" && $RUN "$BIN/pelicor.exe" 2>/dev/null | tr -d '\r')
python3 - "$work/rec" "$PORT" "$pelicor_out" <<'EOF'
import re, sys
rec, port, pelicor = sys.argv[1], sys.argv[2], sys.argv[3]
facts = dict(l.split(": ", 1) for l in pelicor.splitlines() if ": " in l)

def request(n):
    with open("%s/request-%d.bin" % (rec, n), "rb") as f:
        return f.read()

def fail(msg):
    sys.exit("FAIL: " + msg)

update = ("GET /quarvel/quarvel_version.php HTTP/1.1\r\n"
          "Host: 127.0.0.1:%s\r\n"
          "User-Agent: Quarvel_v1.11.1_Build_Mar 30 2011_at_20:39:41\r\n"
          "Referer: Quarvel_v1.11.1_Build_Mar 30 2011_at_20:39:41\r\n\r\n" % port).encode()
for n in (1, 2, 5):
    if request(n) != update:
        fail("update request %d: %r" % (n, request(n)))

tail = (" HTTP/1.1\r\nHost: 127.0.0.1:%s\r\n"
        "User-Agent: Quarvel_1.11.1_Build_Mar 30 2011_at_20:39:41\r\n"
        "Referer: Quarvel_1.11.1_Build_Mar 30 2011_at_20:39:41\r\n\r\n" % port).encode()
head = b"GET /gpu/db/validate.php?vd="

def encode(text):
    out = ""
    for c in text[:127]:
        if c == " ":
            out += "%20"
        elif c.isascii() and (c.isalnum() or c in "@/.-"):
            out += c
    return out or "NULL"

def record(n):
    r = request(n)
    if not r.startswith(head) or not r.endswith(tail):
        fail("validation request %d: %r" % (n, r))
    if len(r) > 2047:
        fail("validation request %d is %d bytes" % (n, len(r)))
    vd = r[len(head):-len(tail)].decode("ascii")
    fields = vd.split("|")
    if len(fields) not in (33, 36):
        fail("vd has %d fields: %s" % (len(fields), vd))
    for i in range(21):
        if not re.fullmatch(r"-?\d+", fields[i]):
            fail("field %d is not a number: %s" % (i + 1, vd))
    for i in range(21, len(fields)):
        if not re.fullmatch(r"[A-Za-z0-9@/.%-]*", fields[i]):
            fail("field %d has a character the encoding drops: %s" % (i + 1, vd))
    if not re.fullmatch(r"[0-9A-F]{2}(-[0-9A-F]{2})*", fields[32]):
        fail("MAC address field: %s" % fields[32])
    return fields

stored = record(3)
refused = record(4)
if stored[0] != str(int(facts["primary_adapter.vendor_id"], 16)) or \
        stored[1] != str(int(facts["primary_adapter.device_id"], 16)):
    fail("vendor and device ids %s %s, the engine says %s %s" % (stored[0], stored[1],
         facts["primary_adapter.vendor_id"], facts["primary_adapter.device_id"]))
if stored[28] != encode(facts["primary_adapter.display_device_string"]):
    fail("display device string %s" % stored[28])
if stored[30] != "john.doe@example.com" or stored[31] != "Anonymous":
    fail("e-mail and name fields: %s %s" % (stored[30], stored[31]))
if refused[30] != "" or refused[31] != "NULL":
    fail("empty e-mail and name: %r %r" % (refused[30], refused[31]))
print("vd fields:", "|".join(stored))
EOF

# ---------------------------------------------------------------- nothing listens
drive closed "
start exe=$BIN/quarvel.exe cwd=$BIN args=\"/update_server=127.0.0.1:$PORT\"
wait-window as=main title-contains=Brindlo timeout=60000
$ABOUT_TAB
sleep ms=300
child has-id=1141 visible=1 as=about
click id=1141
wait-dialog as=failed title=\"Quarvel - Check For Update\" timeout=8000
text id=1082 key=failed
screenshot file=$work/closed-failed.bmp
click id=1
wait-gone
use win=about
text id=1141 key=button_end
use win=main
click id=1
wait-exit expect=0
"
check closed failed "Unable to connect to 127.0.0.1. Check for Update failed."
check closed button_end "Check For Updates..."
echo "net end-to-end ok"
