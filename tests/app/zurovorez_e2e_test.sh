#!/usr/bin/env bash
# The sphere view as a user meets it: start the app in a virtual X server with a fresh HOME, drag
# a sphere, Shift-drag another, turn the wheel over a third, double-click one back to its place,
# mute a voice and reset a sphere from the right-click menu, switch the delay off, close the
# window, and check the parameters the app stored. Screenshots at rest, during a drag, with the
# menu open and with the delay switched off land in SHOTS.
# Usage: zurovorez_e2e_test.sh APP SHOTS_DIR
set -euo pipefail
app="$1"
shots="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/window_common.sh"
run_inside_xvfb 1600x1100 "$@"

mkdir -p "$shots"
make_fresh_home
# No tour in the way.
skip_the_tour
start_app || fail "no main window"
sleep 1

# The editor (1400 x 920) fills the bottom of the window's content; the sphere view sits at
# (391, 100) in it, 508 x 477, drawing area 506 x 475 inside a 1-pixel margin; sphere centres keep
# 40 px from its sides, 82 from its top and 107 from its bottom (a span of 426 x 286).
eval "$(xdotool getwindowgeometry --shell "$window")"
ex=$((X + (WIDTH - 1400) / 2))
ey=$((Y + HEIGHT - 920))
echo "window ${WIDTH}x${HEIGHT}, editor at $ex,$ey"
# Screen point of a sphere at view coordinates (x, y): 1 + 40 + 426 x, 1 + 82 + 286 (1 - y).
sphere() {
    sx="$(awk -v o="$ex" -v x="$1" 'BEGIN { printf "%d", o + 391 + 41 + x * 426 + 0.5 }')"
    sy="$(awk -v o="$ey" -v y="$2" 'BEGIN { printf "%d", o + 100 + 83 + (1 - y) * 286 + 0.5 }')"
}
shot() {
    sleep "${2:-0.5}"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$shots/$1"
    echo "screenshot $1"
}
drag() { # from the current sphere point by dx, dy in 10 steps
    xdotool mousemove "$sx" "$sy" mousedown 1
    for step in $(seq 1 10); do
        xdotool mousemove $((sx + $1 * step / 10)) $((sy + $2 * step / 10))
        sleep 0.03
    done
}

shot zurovorez-at-rest.png 0.2

# VOICE B (0.78, 0.55): 43 px right and 29 px up, about a tenth of the span each way.
sphere 0.78 0.55
drag 43 -29
shot zurovorez-dragging.png 0.1
xdotool mouseup 1
sleep 0.2

# DUAL (0.5, 0.35) with Shift held: 80 px right moves it 80 / 426 x 0.15 = 0.028, not 0.19.
sphere 0.5 0.35
xdotool keydown shift
drag 80 0
xdotool mouseup 1
xdotool keyup shift
sleep 0.2

# Three wheel notches up over DELAY (0.68, 0.72): its depth rises from 0.5, about 0.12 a notch.
sphere 0.68 0.72
xdotool mousemove "$sx" "$sy"
for _ in 1 2 3; do xdotool click 4; sleep 0.1; done
sleep 0.2

# VOICE A (0.22, 0.55): drag it away, then double-click it where it now is: back to 0.22, 0.55, 0.5.
sphere 0.22 0.55
drag 80 60
xdotool mouseup 1
sleep 0.3
# The sphere followed the pointer: find it anew.
sphere "$(awk 'BEGIN { print 0.22 + 80 / 426 }')" "$(awk 'BEGIN { print 0.55 - 60 / 286 }')"
xdotool mousemove "$sx" "$sy" click --repeat 2 --delay 80 1
# Long enough for the sphere to be drawn home again and for the next press not to count as a
# further click of the double-click, also on a loaded machine.
sleep 0.8

# Right-clicks the current sphere point until its menu shows (on a loaded machine a sphere may
# still be on its way there); fails after ten tries.
open_sphere_menu() {
    for _ in $(seq 1 10); do
        xdotool mousemove "$sx" "$sy" click 3
        for _ in $(seq 1 10); do
            [ -n "$(xdotool search --onlyvisible --name "^menu$" 2>/dev/null | head -n1)" ] && { sleep 0.3; return 0; }
            sleep 0.1
        done
    done
    echo "no menu opened on the sphere at $sx, $sy"
    exit 1
}

# Right-click VOICE A (home again): its menu offers "Mute" first; mute it.
sphere 0.22 0.55
open_sphere_menu
shot zurovorez-menu.png 0.3
xdotool mousemove $((sx + 30)) $((sy + ${MENU_FIRST_ITEM_Y:-12})) click 1
sleep 0.3

# SHIMMER (0.32, 0.82): drag it down, then "Reset to Default" from its menu (its only item).
sphere 0.32 0.82
drag 0 90
xdotool mouseup 1
sleep 0.3
sphere 0.32 "$(awk 'BEGIN { print 0.82 - 90 / 286 }')"
open_sphere_menu
xdotool mousemove $((sx + 30)) $((sy + ${MENU_FIRST_ITEM_Y:-12})) click 1
sleep 0.3

# The delay panel's switch (lower row, first panel, header right): the DELAY sphere fades out.
xdotool mousemove $((ex + 230)) $((ey + 595)) click 1
shot zurovorez-delay-off.png 0.8

# Close as a user does; the app stores its state in its settings file.
xdotool mousemove $((X + WIDTH - 14)) $((Y + 14)) click 1
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "the close button did not quit the app"; exit 1; fi
wait "$pid" 2>/dev/null || true
pid=""
settings="$(find "$home" -name 'Veltrane!.settings' | head -n1)"
[ -n "$settings" ] || { echo "no settings file"; exit 1; }
python3 "$here/read_state.py" "$settings" >"$home/state.txt"

failures=0
expect() { # id low high what
    local v
    v="$(awk -v id="$1" '$1 == id { print $2 }' "$home/state.txt")"
    if python3 -c "import sys; sys.exit(0 if $2 <= float('${v:-nan}') <= $3 else 1)"; then
        echo "ok   $1 = $v ($4)"
    else
        echo "FAIL $1 = ${v:-missing}, expected $2..$3 ($4)"
        failures=$((failures + 1))
    fi
}
expect zurovorez.voiceB.x 0.86 0.90 "dragged right by a tenth"
expect zurovorez.voiceB.y 0.63 0.67 "dragged up by a tenth"
expect zurovorez.dual.x 0.515 0.54 "Shift-dragged: 0.15 of the mouse"
expect zurovorez.dual.y 0.345 0.355 "Shift-dragged sideways only"
expect zurovorez.delay.z 0.7 0.95 "three wheel notches up"
expect zurovorez.voiceA.x 0.219 0.221 "double-click reset"
expect zurovorez.voiceA.y 0.549 0.551 "double-click reset"
expect zurovorez.voiceA.z 0.499 0.501 "double-click reset"
expect harmony.voiceA.level 0 0.0001 "muted from the menu"
expect harmony.voiceB.level 0.499 0.501 "the other voice untouched"
expect zurovorez.shimmer.x 0.319 0.321 "menu reset"
expect zurovorez.shimmer.y 0.819 0.821 "menu reset"
expect delay.enabled 0 0.1 "switched off in its panel"
[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
echo "sphere view end to end: OK"
