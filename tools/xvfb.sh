# Sourced by the Wine scripts: makes sure DISPLAY names a running X server.
# ensure_display DIR: without DISPLAY, reuse or start a private Xvfb whose
# display number and pid are kept in DIR. Beside it runs wm_state_keeper
# (tools/xstate), built into DIR on first use: Xvfb has no window manager,
# and Wine waits two seconds for one whenever a window it gave to the window
# manager is unmapped or destroyed.
XVFB_SH_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# start_wm_state_keeper DIR: on the display just started (DISPLAY).
start_wm_state_keeper() {
    local dir=$1 src=$XVFB_SH_ROOT/tools/xstate/wm_state_keeper.c exe=$1/wm_state_keeper
    if [ ! -x "$exe" ] || [ "$src" -nt "$exe" ]; then
        cc -O2 -o "$exe" "$src" -lX11 2>/dev/null || { echo "xvfb.sh: wm_state_keeper not built (libx11-dev?)" >&2; return 0; }
    fi
    "$exe" >/dev/null 2>&1 &
    echo $! > "$dir/.wm_state_keeper"
    disown $! 2>/dev/null
}

ensure_display() {
    local dir=$1
    if [ -n "${DISPLAY:-}" ] && [ -z "${QUARVEL_OWN_XVFB:-}" ]; then return 0; fi
    mkdir -p "$dir"
    local f=$dir/.xvfb n pid
    if [ -f "$f" ]; then
        read -r n pid < "$f"
        if kill -0 "$pid" 2>/dev/null; then
            export DISPLAY=:$n
            local keeper
            keeper=$(cat "$dir/.wm_state_keeper" 2>/dev/null)
            [ -n "$keeper" ] && kill -0 "$keeper" 2>/dev/null || start_wm_state_keeper "$dir"
            return 0
        fi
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
            start_wm_state_keeper "$dir"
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
    [ -f "$1/.wm_state_keeper" ] && kill "$(cat "$1/.wm_state_keeper")" 2>/dev/null
    kill "$pid" 2>/dev/null
    rm -f "$f" "$1/.wm_state_keeper"
}
