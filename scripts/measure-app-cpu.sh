#!/usr/bin/env bash
# CPU use of the running app: the standalone at 1400 x 920 in a virtual X server, playing through a
# private JACK server (dummy backend, 48 kHz, 512) with a tone-burst source on its input.
#   scripts/measure-app-cpu.sh [APP] [SECONDS]     (default: the build folder's app, 30 s)
# Prints utime + stime of the app's process over the interval as a percentage of one core, read
# from /proc/PID/stat, after a 5 s settling time, and of its message thread (the window's share). VELTRANE_CPU_SILENT=1 leaves the input idle;
# VELTRANE_CPU_DRAG=1 holds the VOICE A sphere and circles it (60 moves a second) the whole time.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
app="${1:-${VELTRANE_BUILD_DIR:-$root/build}/Veltrane_artefacts/Release/Standalone/veltrane}"
seconds="${2:-30}"

if [ -z "${VELTRANE_INSIDE_XVFB:-}" ]; then
    exec env VELTRANE_INSIDE_XVFB=1 xvfb-run -a -s "-screen 0 1600x1100x24" "$0" "$app" "$seconds"
fi

work="$(mktemp -d)"
source "$root/tests/app/jack_common.sh"
cleanup() {
    [ -n "${circle_pid:-}" ] && kill "$circle_pid" 2>/dev/null && wait "$circle_pid" 2>/dev/null || true
    [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
    [ -n "${source_pid:-}" ] && kill "$source_pid" 2>/dev/null && wait "$source_pid" 2>/dev/null || true
    stop_jack
    rm -rf "$work"
}
trap cleanup EXIT
start_jack

mkdir -p "$work/home/.config/Veltrane"
echo seen >"$work/home/.config/Veltrane/tour_seen.flag"
cat >"$work/home/.config/Veltrane!.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
XML
HOME="$work/home" "$app" >"$work/app.log" 2>&1 &
app_pid=$!
wait_for_port "Veltrane!:in_1"

if [ -z "${VELTRANE_CPU_SILENT:-}" ]; then
    # 440 Hz bursts of 150 ms, four a second: meters, scope and spheres always have something to show.
    jack_metro -b 240 -f 440 -D 150 -A 0.5 -n tone >/dev/null 2>&1 &
    source_pid=$!
    wait_for_port "tone:240_bpm"
    jack_connect tone:240_bpm "Veltrane!:in_1"
    jack_connect tone:240_bpm "Veltrane!:in_2"
fi

source "$root/tests/app/window_common.sh"
wait_for_main_window "$app_pid"
sleep 5

if [ -n "${VELTRANE_CPU_DRAG:-}" ]; then
    editor_origin
    # VOICE A stands at (0.22, 0.55) of the sphere view, which sits at (391, 100) of the editor:
    # its centre is at 391 + 41 + 0.22 x 426, 100 + 83 + 0.45 x 286. It is held and circled 40
    # pixels around that point, once a second, until the measurement ends.
    vx=$((ex + 526))
    vy=$((ey + 312))
    points="$(awk -v x="$vx" -v y="$vy" 'BEGIN { for (i = 0; i < 60; ++i) printf "%d,%d ", x + 40 * sin(i * 6.2832 / 60), y - 40 + 40 * cos(i * 6.2832 / 60) }')"
    xdotool mousemove "$vx" "$vy" mousedown 1
    (
        while [ ! -e "$work/stop" ]; do
            for point in $points; do
                xdotool mousemove "${point%,*}" "${point#*,}"
                sleep 0.016
            done
        done
    ) &
    circle_pid=$!
    sleep 1
fi

# The whole process, and its main thread alone: the message thread, which paints the window.
ticks() { awk '{ print $14 + $15 }' "$1"; }
hz="$(getconf CLK_TCK)"
start_ticks="$(ticks "/proc/$app_pid/stat")"
start_main="$(ticks "/proc/$app_pid/task/$app_pid/stat")"
start_time="$(date +%s.%N)"
sleep "$seconds"
end_ticks="$(ticks "/proc/$app_pid/stat")"
end_main="$(ticks "/proc/$app_pid/task/$app_pid/stat")"
end_time="$(date +%s.%N)"

if [ -n "${VELTRANE_CPU_DRAG:-}" ]; then
    # The drag ends a quarter turn on, 40 pixels right of and above the start: the sphere must be
    # there, or the figure was not one of a sphere drag.
    touch "$work/stop"
    wait "$circle_pid"
    xdotool mousemove $((vx + 40)) $((vy - 40)) mouseup 1
    sleep 0.5
    colour="$(import -window root -crop "1x1+$((vx + 40))+$((vy - 40))" -depth 8 txt:- | tail -n1 | sed -n 's/.*#\([0-9A-F]\{6\}\).*/\1/p')"
    red=$((16#${colour:0:2})) green=$((16#${colour:2:2})) blue=$((16#${colour:4:2}))
    echo "where the drag ended: #$colour"
    if [ "$red" -lt 120 ] || [ "$blue" -lt 160 ] || [ "$green" -gt "$red" ]; then
        echo "VOICE A (violet) is not where the drag ended: the pointer did not hold the sphere"
        exit 1
    fi
fi
awk -v t0="$start_ticks" -v t1="$end_ticks" -v m0="$start_main" -v m1="$end_main" -v s0="$start_time" -v s1="$end_time" -v hz="$hz" -v w="$WIDTH" -v h="$HEIGHT" \
    'BEGIN { printf "app window %dx%d: %.1f %% of one core over %.1f s (utime+stime from /proc), of which the message thread %.1f %%\n", w, h, 100 * (t1 - t0) / hz / (s1 - s0), s1 - s0, 100 * (m1 - m0) / hz / (s1 - s0) }'
