# Shared by the app tests that drive the window: a virtual X server, a fresh HOME that is removed
# with the app stopped on exit, and finding the main window once it has its size.

# Runs the calling script again inside xvfb-run with a screen of SIZE (e.g. 1600x1100) unless it
# already runs there. Usage: run_inside_xvfb SIZE "$@"
run_inside_xvfb() {
    local size="$1"
    shift
    if [ -z "${VELTRANE_INSIDE_XVFB:-}" ]; then
        exec env VELTRANE_INSIDE_XVFB=1 xvfb-run -a -s "-screen 0 ${size}x24" "$0" "$@"
    fi
}

# Makes a fresh home (sets home, and app_log: the app's output, in it) and a trap that stops the
# app in pid and removes the home.
make_fresh_home() {
    home="$(mktemp -d)"
    app_log="$home/app.log"
    pid=""
    trap '[ -n "$pid" ] && { kill "$pid" 2>/dev/null || true; }; wait 2>/dev/null || true; rm -rf "$home"' EXIT
}

# Marks the tour as seen in the home, so that it does not cover the window.
skip_the_tour() {
    mkdir -p "$home/.config/Veltrane"
    echo seen >"$home/.config/Veltrane/tour_seen.flag"
}

# Waits for the app's main window at its full size (the app maps small helper windows first, and
# the main one appears before it is sized): at least window_min_width x window_min_height, by
# default 1050 x 690. Sets window, X, Y, WIDTH and HEIGHT.
wait_for_main_window() {
    local app_pid="$1" candidate
    window=""
    for _ in $(seq 1 150); do
        for candidate in $(xdotool search --name '^Veltrane!$' 2>/dev/null); do
            eval "$(xdotool getwindowgeometry --shell "$candidate")"
            if [ "$WIDTH" -ge "${window_min_width:-1050}" ] && [ "$HEIGHT" -ge "${window_min_height:-690}" ]; then
                window="$candidate"
                break 2
            fi
        done
        kill -0 "$app_pid" 2>/dev/null || { echo "app exited early"; return 1; }
        sleep 0.2
    done
    [ -n "$window" ] || { echo "no full-size window titled Veltrane! appeared"; return 1; }
    sleep 0.5 # its first paint
    eval "$(xdotool getwindowgeometry --shell "$window")"
}

# Starts the app with HOME set to home (and any further VAR=value given), its output appended to
# app_log, and waits for its main window (wait_for_main_window).
# An app that quits before its window shows is reported with its exit status, its output and
# whether the X server answers, and started once more: a run has seen it quit silently right as
# the virtual X server of the test before was going down.
start_app() {
    local attempt status
    for attempt in 1 2; do
        env HOME="$home" "$@" "$app" >>"$app_log" 2>&1 &
        pid=$!
        wait_for_main_window "$pid" && return 0
        kill -0 "$pid" 2>/dev/null && return 1 # alive, but no window within the wait
        status=0
        wait "$pid" || status=$?
        pid=""
        echo "start $attempt: the app quit before its window showed, status $status; its output:"
        tail -n 20 "$app_log"
        if xdpyinfo >/dev/null 2>&1; then echo "the X server answers"; else echo "the X server does not answer"; fi
    done
    return 1
}

# What the window-driving tests share once the main window stands (wait_for_main_window): the
# editor fills the bottom of the window's content, at (ex, ey) on the screen.
fail() { echo "FAILED: $*"; exit 1; }

editor_origin() {
    ex=$((X + (WIDTH - 1400) / 2))
    ey=$((Y + HEIGHT - 920))
}

# Clicks at a point of the editor.
click() { xdotool mousemove $((ex + $1)) $((ey + $2)) click 1; sleep 0.4; }

# The whole window as on the screen now, into SHOTS_DIR (shots).
shot() {
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$window")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$shots/$1"
    echo "screenshot $1"
}

# Waits up to 5 s for a condition (a shell command).
wait_for() {
    for _ in $(seq 1 50); do
        if eval "$1"; then return 0; fi
        sleep 0.1
    done
    fail "timed out waiting for: $1"
}

# Quits the app in pid with its window's close button, as a user does: the app keeps its state.
close_app() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + WIDTH - 14)) $((Y + 14)) click 1
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "the close button did not quit the app"
    wait "$pid" 2>/dev/null || true
    pid=""
}
