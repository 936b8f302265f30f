# Shared by the app tests that drive the window: finding the main window once it has its size.

# Waits for the app's main window at its full size (the app maps small helper windows first, and
# the main one appears before it is sized). Sets window, X, Y, WIDTH and HEIGHT.
wait_for_main_window() {
    local app_pid="$1" candidate
    window=""
    for _ in $(seq 1 150); do
        for candidate in $(xdotool search --name '^Veltrane!$' 2>/dev/null); do
            eval "$(xdotool getwindowgeometry --shell "$candidate")"
            if [ "$WIDTH" -ge 1050 ] && [ "$HEIGHT" -ge 690 ]; then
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
