#!/usr/bin/env bash
# Starts the standalone app in a virtual X server, waits for its "Veltrane!" window and saves a
# screenshot of it. Usage: app_window_test.sh APP SCREENSHOT
set -euo pipefail
app="$1"
screenshot="$2"

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/window_common.sh"
run_inside_xvfb 1600x1000 "$@"

make_fresh_home
start_app || { echo "no full-size window titled Veltrane! appeared"; exit 1; }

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
close_app
settings="$(find "$home" -name 'Veltrane!.settings' | head -n1)"
echo "settings file: ${settings:-none}"
[ -n "$settings" ]
# ...and keeps the processor state in it.
grep -q 'filterState' "$settings"
