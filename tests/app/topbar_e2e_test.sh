#!/usr/bin/env bash
# The top bar and the tour as a user meets them: the app in a virtual X server from a fresh HOME.
# The tour shows at the first opening and SKIP TOUR writes its flag; the reopened window shows no
# tour; a preset is found in the browser by typing and stepped with > and <; RNDM, SAVE through the dialog,
# INIT, the theme button, the saved preset found in the list and loaded again; the menu's audio
# settings, product page and tour re-launch; the tour again, walked to DONE. Screenshots of every
# step land in SHOTS. Usage: topbar_e2e_test.sh APP SHOTS_DIR
set -euo pipefail
app="$1"
shots="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/window_common.sh"
run_inside_xvfb 1600x1100 "$@"

mkdir -p "$shots"
make_fresh_home
flag="$home/.config/Veltrane/tour_seen.flag"
presets="$home/.config/Veltrane/Presets"

# A stand-in for the system's browser: it notes the address it was asked to open.
mkdir -p "$home/bin"
printf '#!/bin/sh\necho "$@" >>"%s/browser.log"\n' "$home" >"$home/bin/xdg-open"
chmod +x "$home/bin/xdg-open"

open_app() {
    start_app PATH="$home/bin:$PATH" || fail "no main window"
    editor_origin
}

# The colour (RRGGBB) of a point of the editor, as on the screen now.
pixel() {
    import -window root -crop "1x1+$((ex + $1))+$((ey + $2))" "$home/pixel.png"
    convert "$home/pixel.png" -format '%[hex:p{0,0}]' info: | cut -c1-6
}

window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
# Clicks what opens a pop-up (the preset list, the menu) and waits until it takes keys.
open_popup() {
    click "$1" "$2"
    wait_for '[ -n "$(window_named "^menu$")" ]'
    sleep 0.4
}
loads_of() { grep -c "^Preset loaded: $1\$" "$app_log" || true; }

# The tour card's body is FF101521; 5 pixels in from its left edge no text is drawn.
card_body="101521"

# 1. First opening: 700 ms later the tour is at step 1, its card centred at (460, 340).
open_app
wait_for '[ "$(pixel 465 420)" = "$card_body" ]'
shot topbar-01-tour-step1.png
# NEXT (832, 538, 96 x 28): step 2 outlines the top bar, its card at (460, 92).
click 880 552
wait_for '[ "$(pixel 465 200)" = "$card_body" ]'
shot topbar-02-tour-step2.png
# SKIP TOUR (card x + 12, card y + 198) hides the tour and writes the flag.
click 520 304
wait_for '[ "$(pixel 465 200)" != "$card_body" ]'
[ -f "$flag" ] && [ "$(cat "$flag")" = "seen" ] || fail "SKIP TOUR wrote no flag"
shot topbar-03-tour-skipped.png
close_app

# 2. Reopened: no tour after the wait.
open_app
sleep 1.5
[ "$(pixel 465 420)" != "$card_body" ] || fail "the tour came back after SKIP TOUR"
shot topbar-04-reopened-no-tour.png

# 3. The preset box (301..509) opens the browser over the window, its search field focused: "blu"
#    leaves 009 Lunar Blues alone, and Enter loads it. The browser dims the window around its
#    panel: a pixel of the dynamics panel's empty corner says whether it is open.
browser_open() { [ "$(pixel 1000 860)" != "$1" ]; }
closed_pixel="$(pixel 1000 860)"
click 430 38
wait_for 'browser_open "$closed_pixel"'
xdotool type --delay 40 "blu"
sleep 0.3
shot topbar-05-preset-browser.png
xdotool key Return
wait_for '[ "$(loads_of "009 Lunar Blues")" = 1 ]'
wait_for '! browser_open "$closed_pixel"'
shot topbar-06-lunar-blues.png

# 4. > (511..537) and < (273..299).
click 524 38
wait_for '[ "$(loads_of "010 Cosmic Slide")" = 1 ]'
shot topbar-07-next.png
click 286 38
wait_for '[ "$(loads_of "009 Lunar Blues")" = 2 ]'
shot topbar-08-previous.png

# 5. RNDM (the square at 668, 6, 64 x 64) moves the lower row's knobs.
lower_row() { import -window root -crop "552x297+$((ex + 7))+$((ey + 581))" "$home/$1"; }
lower_row before.png
click 700 38
row_changed() {
    lower_row after.png
    changed="$(compare -metric AE "$home/before.png" "$home/after.png" null: 2>&1 | awk '{ printf "%d", $1 }' || true)"
    [ "${changed:-0}" -gt 200 ]
}
wait_for row_changed
echo "RNDM changed $changed pixels of the delay and dual-voice panels"
shot topbar-09-randomized.png

# 6. SAVE (541..599) opens the dialog; the name "Live" goes into its file box.
click 578 38
wait_for '[ -n "$(window_named "^Save preset as...$")" ]'
dialog="$(window_named "^Save preset as...$")"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove $((X + 400)) $((Y + HEIGHT - 63)) click 1
sleep 0.2
xdotool key ctrl+a
xdotool type --delay 30 "Live"
shot topbar-10-save-dialog.png
xdotool key Return
wait_for '[ -f "$presets/Live.xml" ]'
python3 - "$presets/Live.xml" <<'EOF' || fail "Live.xml is not the saved preset"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "VELTRANEFXP", root.tag
preset = root.find("preset")
assert preset.get("name") == "Live"
values = {p.get("id"): float(p.get("value")) for p in preset.findall("param")}
assert len(values) == 102, len(values)
# The randomizer's ranges: voice A left, voice B right.
assert values["zurovorez.voiceA.x"] <= 0.4 and values["zurovorez.voiceB.x"] >= 0.6, values
print("Live.xml: 102 values, voice A x %.3f, voice B x %.3f" % (values["zurovorez.voiceA.x"], values["zurovorez.voiceB.x"]))
EOF
shot topbar-11-saved.png

# 7. INIT (603..653): the knobs go back to their defaults.
click 631 38
shot topbar-12-init.png

# 8. THEME (1279..1313): the bar turns light.
dark_bar="$(pixel 1100 40)"
[ $((16#${dark_bar:0:2})) -lt 40 ] || fail "the bar is not dark at first: #$dark_bar"
click 1296 38
wait_for 'light_bar="$(pixel 1100 40)"; [ $((16#${light_bar:0:2})) -gt 200 ]'
echo "top bar at (1100, 40): dark #$dark_bar, light #$light_bar"
shot topbar-13-light.png

# 9. The saved preset is in the browser, found by its name. Then step to 017 with < (Live is the
#    item after it in the list) and pick Live again in the browser, from the end of its list.
closed_pixel="$(pixel 1000 860)"
click 430 38
wait_for 'browser_open "$closed_pixel"'
xdotool type --delay 40 "live"
sleep 0.3
shot topbar-14-browser-with-user-preset.png
xdotool key Return
wait_for '! browser_open "$closed_pixel"'
sleep 0.4
click 286 38
wait_for '[ "$(loads_of "017 Stardust Shimmer")" = 1 ]'
click 430 38
wait_for 'browser_open "$closed_pixel"'
xdotool key Down
sleep 0.2
xdotool key Return
wait_for '! browser_open "$closed_pixel"'
sleep 0.4
shot topbar-15-live-again.png

# 10. The menu (SET, 1243..1277): audio settings, the product page, the tour re-launch.
open_popup 1260 38
shot topbar-16-menu.png
xdotool key Down
sleep 0.2
xdotool key Return
wait_for '[ -n "$(window_named "^Audio/MIDI Settings$")" ]'
shot topbar-17-audio-settings.png
xdotool windowfocus "$(window_named "^Audio/MIDI Settings$")" 2>/dev/null || true
xdotool key Escape
wait_for '[ -z "$(window_named "^Audio/MIDI Settings$")" ]'

open_popup 1260 38
xdotool key Down Down Down
sleep 0.2
xdotool key Return
wait_for '[ -f "$home/browser.log" ]'
[ "$(cat "$home/browser.log")" = "https://veltrane.audio" ] || fail "About opened $(cat "$home/browser.log")"
echo "About Veltrane! asked the browser for $(cat "$home/browser.log")"

# "Re-launch Tour" starts the tour at once; clicks outside the card walk it to its last step, DONE
# ends it and marks it seen again.
open_popup 1260 38
xdotool key Down Down
sleep 0.2
xdotool key Return
wait_for '[ "$(pixel 465 420)" = "$card_body" ]'
[ ! -e "$flag" ] || fail "Re-launch Tour left the flag"
shot topbar-18-tour-relaunched.png
for _ in $(seq 1 12); do click 1300 860; done
# The last step is centred like step 1; its right button reads DONE.
[ "$(pixel 465 420)" = "$card_body" ] || fail "the last step is not centred"
shot topbar-19-tour-last-step.png
click 880 552
wait_for '[ "$(pixel 465 420)" != "$card_body" ]'
[ "$(cat "$flag" 2>/dev/null)" = "seen" ] || fail "DONE wrote no flag"
shot topbar-20-tour-done.png
close_app

# The state the app kept is the reloaded Live preset, exactly, and it says so.
settings="$(find "$home" -name 'Veltrane!.settings' | head -n1)"
[ -n "$settings" ] || fail "no settings file"
source_line="$(python3 "$here/read_state.py" --source "$settings")"
[ "$source_line" = "user $presets/Live.xml 0" ] || fail "the kept state says its settings came from: $source_line"
echo "the kept state names its preset: $source_line"
python3 - "$presets/Live.xml" <(python3 "$here/read_state.py" "$settings") <<'EOF' || fail "the reloaded preset differs from Live.xml"
import sys, xml.etree.ElementTree as ET
saved = {p.get("id"): float(p.get("value")) for p in ET.parse(sys.argv[1]).getroot().find("preset").findall("param")}
stored = {}
with open(sys.argv[2]) as lines:
    for line in lines:
        key, value = line.split()
        stored[key] = float(value)
different = [k for k in saved if abs(saved[k] - stored[k]) > 1e-6]
assert not different, different
print("the kept state equals Live.xml in all %d values" % len(saved))
EOF

# 11. Started again, the tour stays away: it was seen.
open_app
sleep 1.5
[ "$(pixel 465 420)" != "$card_body" ] || fail "the tour came back after DONE"
close_app

echo "top bar end to end: OK"
