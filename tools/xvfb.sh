# Sourced by the Wine scripts: makes sure DISPLAY names a running X server.
# ensure_display DIR: without DISPLAY, reuse or start a private Xvfb whose
# display number and pid are kept in DIR.
ensure_display() {
    local dir=$1
    if [ -n "${DISPLAY:-}" ] && [ -z "${QUARVEL_OWN_XVFB:-}" ]; then return 0; fi
    mkdir -p "$dir"
    local f=$dir/.xvfb n pid
    if [ -f "$f" ]; then
        read -r n pid < "$f"
        if kill -0 "$pid" 2>/dev/null; then export DISPLAY=:$n; return 0; fi
    fi
    for n in $(seq 90 140); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        pid=$!
        for _ in $(seq 1 50); do
            [ -e "/tmp/.X11-unix/X$n" ] && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then
            disown "$pid" 2>/dev/null
            echo "$n $pid" > "$f"
            export DISPLAY=:$n
            return 0
        fi
    done
    echo "could not start Xvfb" >&2
    return 1
}

stop_display() {
    local f=$1/.xvfb n pid
    [ -f "$f" ] || return 0
    read -r n pid < "$f"
    kill "$pid" 2>/dev/null
    rm -f "$f"
}
