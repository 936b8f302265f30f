#!/usr/bin/env bash
# veltrane-render as a user runs it: every factory preset on a real file, exit codes, no partial
# output, and memory that does not grow with the file's length. Usage: renderer_cli_test.sh RENDERER
set -euo pipefail
render="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A plucked guitar-like phrase from sox, mono, 44.1 kHz.
sox -n -r 44100 -c 1 -b 16 "$work/phrase.wav" synth 0.5 pluck E3 : synth 0.5 pluck G3 : synth 0.5 pluck A3 : synth 1 pluck B3 fade 0 2.5 0.8 vol 0.6

for index in $(seq 0 16); do
    "$render" -q --preset "$index" --tail 1 "$work/phrase.wav" "$work/out-$index.flac"
    rms="$(sox "$work/out-$index.flac" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')"
    peak="$(sox "$work/out-$index.flac" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')"
    channels="$(soxi -c "$work/out-$index.flac")"
    echo "preset $index: rms $rms peak $peak channels $channels"
    [ "$channels" -eq 2 ]
    awk -v r="$rms" 'BEGIN { exit !(r > 0.0005) }' || { echo "preset $index is silent"; exit 1; }
done

# Errors: a non-zero exit, a message, and no output file.
expect_failure() {
    local message="$1"; shift
    if "$render" -q "$@" 2>"$work/err.txt"; then echo "expected failure: $*"; exit 1; fi
    grep -q "$message" "$work/err.txt" || { echo "missing '$message' in: $(cat "$work/err.txt")"; exit 1; }
    [ ! -e "$work/fail.wav" ] || { echo "partial output left by: $*"; exit 1; }
}
expect_failure "unknown parameter id" --set filter.cutof=100 "$work/phrase.wav" "$work/fail.wav"
expect_failure "not a number" --set filter.cutoff=high "$work/phrase.wav" "$work/fail.wav"
expect_failure "unknown preset" --preset "999 Nothing" "$work/phrase.wav" "$work/fail.wav"
expect_failure "cannot read audio" "$work/none.wav" "$work/fail.wav"

# Streaming: ten minutes take no more memory than ten seconds.
sox -n -r 48000 -c 1 -b 16 "$work/short.wav" synth 10 pluck A3
sox -n -r 48000 -c 1 -b 16 "$work/long.wav" synth 600 pluck A3
short_kb="$( { /usr/bin/time -f '%M' "$render" -q --tail 0 "$work/short.wav" "$work/short-out.wav"; } 2>&1 | tail -n1)"
long_kb="$( { /usr/bin/time -f '%M' "$render" -q --tail 0 "$work/long.wav" "$work/long-out.flac"; } 2>&1 | tail -n1)"
echo "resident memory: 10 s input ${short_kb} KB, 600 s input ${long_kb} KB"
[ "$long_kb" -lt $((short_kb + 16384)) ]
[ "$(soxi -s "$work/long-out.flac")" -eq 28800000 ]

# Progress: standard error into a log gets one line and no carriage return; on a terminal (a
# pseudo-terminal from script(1)) the bar redraws itself in place.
"$render" --tail 0 "$work/short.wav" "$work/progress.wav" 2>"$work/progress.log"
cat "$work/progress.log"
[ "$(wc -l <"$work/progress.log")" -eq 1 ]
if grep -q $'\r' "$work/progress.log"; then echo "carriage return in a log"; exit 1; fi
grep -qx 'veltrane-render: 100% of 10.00 s rendered to progress.wav' "$work/progress.log"
script -qec "$(printf '%q ' "$render" --tail 0 "$work/short.wav" "$work/progress.wav")" /dev/null >"$work/terminal.txt"
[ "$(tr -cd '\r' <"$work/terminal.txt" | wc -c)" -ge 100 ]
grep -q '100%' "$work/terminal.txt"
