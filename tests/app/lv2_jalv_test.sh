#!/usr/bin/env bash
# The LV2 bundle as Debian's LV2 tools see it: lilv finds it under its URI, a Turtle parser reads
# its 101 parameters with their plain ranges and defaults, and jalv runs it on a JACK server
# (dummy backend) with audio going through. Usage: lv2_jalv_test.sh BUNDLE_DIR
set -euo pipefail
bundle="$1"
uri="https://veltrane.audio/plugins/veltrane"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
source "$here/jack_common.sh"

cleanup() {
    [ -n "${jalv_pid:-}" ] && kill "$jalv_pid" 2>/dev/null && wait "$jalv_pid" 2>/dev/null || true
    [ -n "${clicks_pid:-}" ] && kill "$clicks_pid" 2>/dev/null && wait "$clicks_pid" 2>/dev/null || true
    stop_jack
    rm -rf "$work"
}
trap cleanup EXIT

# lilv names plug-in classes from the LV2 core specification (Debian's lv2-dev); only that of
# the system's bundles joins the plug-in's folder.
mkdir -p "$work/lv2-core"
ln -s /usr/lib/lv2/core.lv2 "$work/lv2-core/core.lv2"
export LV2_PATH="$(dirname "$bundle"):$work/lv2-core"

# lilv: the plug-in, its name, class, author, stereo audio ports and 17 presets.
lv2ls | grep -qx "$uri" || { echo "lv2ls does not list $uri"; lv2ls; exit 1; }
lv2info "$uri" >"$work/info.txt"
grep -q 'Name: *Veltrane!' "$work/info.txt"
grep -q 'Class: *Delay Plugin' "$work/info.txt" || { grep Class "$work/info.txt"; exit 1; }
grep -q 'Author Email: *mailto:hello@veltrane.audio' "$work/info.txt"
[ "$(grep -c 'Symbol: *audio_in_' "$work/info.txt")" -eq 2 ]
[ "$(grep -c 'Symbol: *audio_out_' "$work/info.txt")" -eq 2 ]
grep -q '009 Lunar Blues' "$work/info.txt"
echo "lv2info: $(grep -c '^	         [0-9][0-9][0-9] ' "$work/info.txt") presets"

# The parameters are patch properties; parse the plug-in's Turtle with serd and check them
# (check_lv2_turtle.py checks the lists, switches and units).
serdi -i turtle -o ntriples "$bundle/dsp.ttl" >"$work/dsp.nt"
parameters="$(grep -c '<http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <http://lv2plug.in/ns/lv2core#Parameter>' "$work/dsp.nt")"
echo "parameters: $parameters"
[ "$parameters" -eq 101 ] # the bypass is the host's "enabled" port
value_of() { # parameter symbol, property (default|minimum|maximum)
    grep "^<$uri:$1> <http://lv2plug.in/ns/lv2core#$2> " "$work/dsp.nt" | sed -E 's/.*#(default|minimum|maximum)> "([^"]+)".*/\2/'
}
check() {
    local got
    got="$(value_of "$1" "$2")"
    awk -v a="$got" -v b="$3" 'BEGIN { exit !((a - b) < 1e-4 && (b - a) < 1e-4) }' || { echo "$1 $2: $got, expected $3"; exit 1; }
}
check filter_cutoff minimum 20; check filter_cutoff maximum 20000; check filter_cutoff default 6000
check output_gain default -3.2; check output_gain minimum -24; check output_gain maximum 12
check delay_feedback maximum 0.95; check master_width maximum 2; check input_gain default 0

# jalv: run it on JACK and send clicks through it.
start_jack
tail -f /dev/null | jalv -n veltrane-jalv "$uri" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
wait_for_port "veltrane-jalv:audio_out_1"
start_clicks
jack_connect clicks:120_bpm veltrane-jalv:audio_in_1
jack_connect clicks:120_bpm veltrane-jalv:audio_in_2

expect_processed_clicks veltrane-jalv:audio_out_1 veltrane-jalv:audio_out_2
