#!/usr/bin/env bash
# Starts the standalone app in a virtual X server, waits for its "Veltrane!" window and saves a
# screenshot of it. Usage: app_window_test.sh APP SCREENSHOT
set -euo pipefail
app="$1"
screenshot="$2"

if [ -z "${VELTRANE_INSIDE_XVFB:-}" ]; then
    exec env VELTRANE_INSIDE_XVFB=1 xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi

home="$(mktemp -d)"
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
HOME="$home" "$app" &
pid=$!

window=""
for _ in $(seq 1 100); do
    window="$(xdotool search --name '^Veltrane!$' 2>/dev/null | head -n1 || true)"
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "app exited early"; exit 1; }
    sleep 0.2
done
[ -n "$window" ] || { echo "no window titled Veltrane! appeared"; exit 1; }

sleep 1
title="$(xdotool getwindowname "$window")"
geometry="$(xdotool getwindowgeometry "$window")"
echo "window $window: '$title' $geometry"
[ "$title" = "Veltrane!" ]
import -window root "$screenshot"

# The screenshot must show more than an empty screen: count its distinct colours.
colours="$(convert "$screenshot" -format '%k' info:)"
echo "screenshot $screenshot: $colours colours"
[ "$colours" -gt 8 ]

# The settings file is named after the application.
# Close the window as a user does, with the close button at the right end of its title bar; the
# app then stores the processor state in its settings file and quits.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + WIDTH - 14)) $((Y + 14)) click 1
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then echo "the close button did not quit the app"; exit 1; fi
wait "$pid" 2>/dev/null || true
settings="$(find "$home" -name 'Veltrane!.settings' | head -n1)"
echo "settings file: ${settings:-none}"
[ -n "$settings" ]
# ...and keeps the processor state in it.
grep -q 'filterState' "$settings"
