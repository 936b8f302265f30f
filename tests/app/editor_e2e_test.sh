#!/usr/bin/env bash
# The editor as a user meets it: start the app in a virtual X server with a fresh HOME, turn the
# CUTOFF, FORMANT and DECAY knobs with the mouse, choose from the TRACKING and division lists,
# switch FREEZE and the delay's SYNC on, switch the theme, resize the window by its corner, close it, and
# check the state the app saved. Screenshots of both themes at both sizes land in SHOTS.
# Usage: editor_e2e_test.sh APP SHOTS_DIR
set -euo pipefail
app="$1"
shots="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/window_common.sh"
run_inside_xvfb 1600x1100 "$@"

mkdir -p "$shots"
make_fresh_home
# No tour in the way: this test is about the panels.
skip_the_tour
start_app || { echo "no main window"; exit 1; }
sleep 1

# The editor fills the bottom of the window's content: its origin follows from the window size.
editor_origin() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    ex=$((X + (WIDTH - $1) / 2))
    ey=$((Y + HEIGHT - $2))
}
shot() {
    sleep 0.7
    eval "$(xdotool getwindowgeometry --shell "$window")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$shots/$1"
    echo "screenshot $1 (${WIDTH}x${HEIGHT})"
}

editor_origin 1400 920
echo "window ${WIDTH}x${HEIGHT}, editor at $ex,$ey"
[ "$WIDTH" -ge 1400 ] && [ "$HEIGHT" -ge 920 ]
shot app-dark-1400x920.png

# Turn CUTOFF (filter panel at 5,80; the knob's centre at 52,167 in the editor) up by dragging.
xdotool mousemove $((ex + 52)) $((ey + 167)) mousedown 1
for step in $(seq 1 12); do xdotool mousemove $((ex + 52)) $((ey + 167 - 5 * step)); sleep 0.02; done
shot app-dragging-cutoff.png
xdotool mouseup 1

# HARMONY (at 186,80, 200 wide): choose Chord-Safe in the TRACKING list (centre 244,335) from its
# pop-up with the keyboard, and turn FORMANT (dial centre 338,335) up.
xdotool mousemove $((ex + 244)) $((ey + 335)) click 1
sleep 0.5
shot app-tracking-list.png
xdotool key Down Down Return # from Smooth, the current choice, two down
sleep 0.3
xdotool mousemove $((ex + 338)) $((ey + 335)) mousedown 1
for step in $(seq 1 12); do xdotool mousemove $((ex + 338)) $((ey + 335 - 5 * step)); sleep 0.02; done
xdotool mouseup 1
shot app-tracking-formant.png

# SPACE (the strip at 904,387): turn DECAY (dial centre 956,442) up and switch FREEZE (track at
# 1096..1124, 520..534) on.
xdotool mousemove $((ex + 956)) $((ey + 442)) mousedown 1
for step in $(seq 1 12); do xdotool mousemove $((ex + 956)) $((ey + 442 - 5 * step)); sleep 0.02; done
xdotool mouseup 1
xdotool mousemove $((ex + 1110)) $((ey + 527)) click 1
sleep 0.3

# DELAY (at 7,581): SYNC on (track at 146..174, 792..806), then 1/8D from the division list
# (204..276, 608..630), one above the current 1/4.
xdotool mousemove $((ex + 160)) $((ey + 799)) click 1
sleep 0.3
xdotool mousemove $((ex + 240)) $((ey + 619)) click 1
sleep 0.5
shot app-division-list.png
xdotool key Up Return
sleep 0.3
xdotool mousemove $((ex + 700)) $((ey + 900)) # out of the way
shot app-space-and-sync.png

# The theme button sits left of the bypass switch at the right end of the top bar (1279..1313).
xdotool mousemove $((ex + 1296)) $((ey + 38)) click 1
shot app-light-1400x920.png

# Resize by the corner (bottom right of the editor) towards the smallest size.
xdotool mousemove $((ex + 1395)) $((ey + 915)) mousedown 1
for step in $(seq 1 10); do xdotool mousemove $((ex + 1395 - 40 * step)) $((ey + 915 - 26 * step)); sleep 0.03; done
xdotool mouseup 1
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "after the corner drag: window ${WIDTH}x${HEIGHT}"
[ "$WIDTH" -lt 1400 ] || { echo "the corner drag did not resize the window"; exit 1; }
shot app-light-small.png
editor_width=$WIDTH
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 30)) # out of the way
# Back to dark for the small dark shot: the theme button is where it was, at the window's scale.
editor_height=$(( (editor_width * 920 + 700) / 1400 ))
editor_origin "$editor_width" "$editor_height"
xdotool mousemove $((ex + 1296 * editor_width / 1400)) $((ey + 38 * editor_width / 1400)) click 1
shot app-dark-small.png
# Light again, to be kept for the next start.
xdotool mousemove $((ex + 1296 * editor_width / 1400)) $((ey + 38 * editor_width / 1400)) click 1
sleep 0.5

# Close as a user does; the app stores its state in its settings file.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + WIDTH - 14)) $((Y + 14)) click 1
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "the close button did not quit the app"; exit 1; fi
wait "$pid" 2>/dev/null || true
pid=""
settings="$(find "$home" -name 'Veltrane!.settings' | head -n1)"
[ -n "$settings" ] || { echo "no settings file"; exit 1; }
cutoff="$(python3 "$here/read_state.py" "$settings" | awk '$1 == "filter.cutoff" { print $2 }')"
echo "stored filter.cutoff: $cutoff (default 6000)"
python3 -c "import sys; sys.exit(0 if float('$cutoff') > 6500 else 1)" || { echo "the knob drag did not raise the cutoff"; exit 1; }
state="$(python3 "$here/read_state.py" "$settings")"
tracking="$(echo "$state" | awk '$1 == "harmony.trackingMode" { print $2 }')"
formant="$(echo "$state" | awk '$1 == "harmony.formant" { print $2 }')"
echo "stored harmony.trackingMode: $tracking (Chord-Safe is 3), harmony.formant: $formant (default 0.5)"
python3 -c "import sys; sys.exit(0 if float('$tracking') == 3 else 1)" || { echo "the TRACKING list did not choose Chord-Safe"; exit 1; }
python3 -c "import sys; sys.exit(0 if float('$formant') > 0.6 else 1)" || { echo "the FORMANT drag did not raise the formant"; exit 1; }
decay="$(echo "$state" | awk '$1 == "space.decay" { print $2 }')"
freeze="$(echo "$state" | awk '$1 == "space.freeze" { print $2 }')"
sync="$(echo "$state" | awk '$1 == "delay.sync" { print $2 }')"
division="$(echo "$state" | awk '$1 == "delay.division" { print $2 }')"
echo "stored space.decay: $decay (default 3.5), space.freeze: $freeze, delay.sync: $sync, delay.division: $division (1/8D is 4)"
python3 -c "import sys; sys.exit(0 if float('$decay') > 4.0 else 1)" || { echo "the DECAY drag did not lengthen the decay"; exit 1; }
python3 -c "import sys; sys.exit(0 if float('$freeze') == 1 else 1)" || { echo "the FREEZE click did not freeze"; exit 1; }
python3 -c "import sys; sys.exit(0 if float('$sync') == 1 else 1)" || { echo "the SYNC click did not sync the delay"; exit 1; }
python3 -c "import sys; sys.exit(0 if float('$division') == 4 else 1)" || { echo "the division list did not choose 1/8D"; exit 1; }
# Started again, the window opens at the size and in the theme it was left in.
window_min_width=1000 window_min_height=600 start_app || { echo "no window after the restart"; exit 1; }
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "restarted: window ${WIDTH}x${HEIGHT} (left at ${editor_width} wide)"
[ $((WIDTH - editor_width)) -le 2 ] && [ $((editor_width - WIDTH)) -le 2 ] || { echo "the window did not reopen at its last size"; exit 1; }
editor_origin "$editor_width" "$editor_height"
bar="$(import -window root -crop "1x1+$((ex + editor_width / 2 + 200))+$((ey + 40))" -depth 8 txt:- | tail -n1 | sed -n 's/.*#\([0-9A-F]\{6\}\).*/\1/p')"
echo "top bar at the restart: #$bar"
[ $((16#${bar:0:2})) -gt 200 ] || { echo "the window did not reopen in the light theme"; exit 1; }
shot app-restarted-light-small.png

# The corner dragged far past the screen's bottom right: the window stops inside the screen.
xdotool mousemove $((ex + editor_width - 5)) $((ey + editor_height - 5)) mousedown 1
for step in $(seq 1 10); do xdotool mousemove $((ex + editor_width - 5 + 90 * step)) $((ey + editor_height - 5 + 60 * step)); sleep 0.03; done
xdotool mouseup 1
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
screen_size="$(xdotool getdisplaygeometry)"
echo "after dragging past the screen (${screen_size}): window ${WIDTH}x${HEIGHT} at ${X},${Y}"
[ $((X + WIDTH)) -le "${screen_size% *}" ] && [ $((Y + HEIGHT)) -le "${screen_size#* }" ] || { echo "the window grew past the screen"; exit 1; }
[ "$WIDTH" -gt "$editor_width" ] || { echo "the corner drag did not enlarge the window"; exit 1; }
shot app-largest.png
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""

echo "editor end to end: OK"
