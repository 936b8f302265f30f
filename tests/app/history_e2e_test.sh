#!/usr/bin/env bash
# Undo, redo and A/B as a user meets them: the app in a virtual X server from a fresh HOME. The
# CUTOFF knob is dragged, Ctrl+Z takes the drag back and Ctrl+Shift+Z does it again (the knob's
# pixels say so); a preset found in the browser is taken back with the undo button; B takes a
# copy of A, WET is turned down on B, and A comes back; a switch's right click opens its MIDI
# learn menu without switching it. The state the app keeps at its close
# holds the redone cutoff, A's settings and both slots. Usage: history_e2e_test.sh APP SHOTS_DIR
set -euo pipefail
app="$1"
shots="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/window_common.sh"
run_inside_xvfb 1600x1100 "$@"

mkdir -p "$shots"
make_fresh_home
skip_the_tour

start_app || fail "no main window"
editor_origin

# A vertical drag from a point of the editor, `3` pixels at a time for `4` steps (negative: up).
drag() {
    xdotool mousemove $((ex + $1)) $((ey + $2)) mousedown 1
    for step in $(seq 1 "$4"); do xdotool mousemove $((ex + $1)) $((ey + $2 + step * $3)); sleep 0.02; done
    xdotool mouseup 1
    sleep 0.4
}
# The CUTOFF knob's dial (centre 52, 167), as on the screen now, the pointer away from it (the
# focus outline, drawn once the knob is clicked, lies outside it).
knob() {
    xdotool mousemove $((ex + 1000)) $((ey + 860))
    sleep 0.1
    import -window root -crop "56x56+$((ex + 24))+$((ey + 139))" "$home/$1"
}
# Pixels that differ by more than 3 % (the framework's anti-aliasing may vary by a level or two
# between a value and the same value written back).
differing() { compare -fuzz 3% -metric AE "$home/$1" "$home/$2" null: 2>&1 | awk '{ printf "%d", $1 }' || true; }
# Waits for the dial to look as in `1`; if it never does, keeps both pictures and the window for
# a look, and fails.
wait_for_dial() {
    for _ in $(seq 1 50); do
        knob now.png
        [ "$(differing "$1" now.png)" -eq 0 ] && return 0
        sleep 0.1
    done
    cp "$home/$1" "$shots/history-expected-dial.png"
    cp "$home/now.png" "$shots/history-actual-dial.png"
    shot history-failed.png
    fail "the dial differs from $1 in $(differing "$1" now.png) pixels $2"
}

# 1. Drag CUTOFF up 60 pixels: the knob turns. Ctrl+Z: it is as it was. Ctrl+Shift+Z: turned again.
knob untouched.png
drag 52 167 -6 10
knob dragged.png
[ "$(differing untouched.png dragged.png)" -gt 50 ] || fail "the drag did not turn the knob"
shot history-01-dragged.png
xdotool key ctrl+z
wait_for_dial untouched.png "after Ctrl+Z"
shot history-02-undone.png
xdotool key ctrl+shift+z
wait_for_dial dragged.png "after Ctrl+Shift+Z"
echo "the cutoff knob: turned, undone to its first pixels, redone to its turned pixels"
shot history-03-redone.png

# 2. The browser loads 009 Lunar Blues; the undo button (746..778) takes the load back.
click 430 38
sleep 0.4
xdotool type --delay 40 "lunar"
xdotool key Return
wait_for 'grep -q "^Preset loaded: 009 Lunar Blues$" "$app_log"'
knob lunar.png
shot history-04-lunar-blues.png
click 762 38
wait_for_dial dragged.png "after the undo button"
echo "the undo button took the preset load back"
shot history-05-load-undone.png

# 3. B (858..886) starts as a copy of A; WET (995, 137) turned down on B; A (828..856) comes back.
click 872 38
drag 959 144 8 8
shot history-06-b-wet-down.png
click 842 38
shot history-07-back-on-a.png

# 4. A right click on a switch (FREEZE, 1110, 527) opens its menu with MIDI learn and leaves it off.
xdotool mousemove $((ex + 1110)) $((ey + 527)) click 3
wait_for '[ -n "$(xdotool search --onlyvisible --name "^menu$" 2>/dev/null | head -n1)" ]'
shot history-08-switch-menu.png
xdotool key Escape
sleep 0.4

close_app

settings="$(find "$home" -name 'Veltrane!.settings' | head -n1)"
[ -n "$settings" ] || fail "no settings file"
python3 - "$here" "$settings" <<'PYEOF' || fail "the kept state is not what was done"
import sys, xml.etree.ElementTree as ET
sys.path.insert(0, sys.argv[1])
import read_state
settings = ET.parse(sys.argv[2]).getroot()
value = next(e.get("val") for e in settings.iter("VALUE") if e.get("name") == "filterState")
block = read_state.decode(value)
root = ET.fromstring(block[8:].split(b"\0", 1)[0].decode("utf-8"))
params = {p.get("id"): float(p.get("value")) for p in root.iter("PARAM")}
compare = root.find("COMPARE")
assert compare is not None and compare.get("shown") == "A", "no A/B slots with A shown"
slots = {s.get("name"): {v.get("id"): float(v.get("value")) for v in s.iter("VALUE")} for s in compare.iter("SLOT")}
assert set(slots) == {"A", "B"}, slots.keys()
assert params["filter.cutoff"] > 6000.0, params["filter.cutoff"]
assert slots["A"]["filter.cutoff"] == params["filter.cutoff"]
assert slots["B"]["filter.cutoff"] == params["filter.cutoff"], "B was a copy of A"
assert params["mix.wet"] == 1.0 and slots["A"]["mix.wet"] == 1.0, params["mix.wet"]
assert slots["B"]["mix.wet"] < 0.9, slots["B"]["mix.wet"]
assert params["space.freeze"] == 0.0, "the right click switched FREEZE"
print("kept state: cutoff %.0f Hz (redone), A shown with wet %.2f, B wet %.2f" % (params["filter.cutoff"], params["mix.wet"], slots["B"]["mix.wet"]))
PYEOF
echo "undo, redo and A/B end to end: OK"
