#!/usr/bin/env bash
# The standalone app on a JACK server (dummy backend): it starts, connects its ports, and what
# goes through it comes out processed. Usage: app_jack_test.sh APP
set -euo pipefail
app="$1"
if [ -z "${VELTRANE_INSIDE_XVFB:-}" ]; then
    exec env VELTRANE_INSIDE_XVFB=1 xvfb-run -a "$0" "$@"
fi
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
source "$here/jack_common.sh"

cleanup() {
    [ -n "${app_pid:-}" ] && kill -INT "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
    [ -n "${clicks_pid:-}" ] && kill "$clicks_pid" 2>/dev/null && wait "$clicks_pid" 2>/dev/null || true
    stop_jack
    rm -rf "$work"
}
trap cleanup EXIT

start_jack

# A user who has unmuted the input in the app's settings.
mkdir -p "$work/home/.config"
cat >"$work/home/.config/Veltrane!.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
XML

HOME="$work/home" "$app" >"$work/app.log" 2>&1 &
app_pid=$!
wait_for_port "Veltrane!:out_1"
wait_for_port "Veltrane!:in_1"
echo "app ports:"; jack_lsp | grep 'Veltrane!'
jack_lsp -c | grep -A1 '^Veltrane!:out_1' | grep -q 'system:playback_1' || { echo "app did not connect its output"; exit 1; }

start_clicks
jack_disconnect system:capture_1 "Veltrane!:in_1" || true
jack_disconnect system:capture_2 "Veltrane!:in_2" || true
jack_connect clicks:120_bpm "Veltrane!:in_1"
jack_connect clicks:120_bpm "Veltrane!:in_2"

expect_processed_clicks "Veltrane!:out_1" "Veltrane!:out_2"
