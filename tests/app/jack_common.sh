# Shared by the JACK tests: a private JACK server on the dummy backend, a click source, a
# recorder, and a measure of how much of a recording carries sound.

start_jack() {
    export JACK_DEFAULT_SERVER="veltrane-test-$$"
    jackd --no-realtime -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
    jack_pid=$!
    for _ in $(seq 1 50); do
        jack_lsp >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "JACK server did not start"; cat "$work/jackd.log"; return 1
}

stop_jack() {
    [ -n "${jack_pid:-}" ] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null || true
}

wait_for_port() {
    for _ in $(seq 1 100); do
        jack_lsp 2>/dev/null | grep -qx "$1" && return 0
        sleep 0.1
    done
    echo "port $1 did not appear"; jack_lsp; return 1
}

# Short 880 Hz clicks, two a second: sound in a few percent of the time, silence in between.
start_clicks() {
    jack_metro -b 120 -f 880 -D 20 -A 0.5 -n clicks >/dev/null 2>&1 &
    clicks_pid=$!
    wait_for_port "clicks:120_bpm"
}

# Percentage of 50 ms windows of a recording whose RMS is above -60 dBFS.
sounding_percent() {
    local file="$1" length windows sounding=0 i rms
    length="$(soxi -D "$file")"
    windows="$(awk -v l="$length" 'BEGIN { print int(l / 0.05) }')"
    for i in $(seq 0 $((windows - 1))); do
        rms="$(sox "$file" -n remix 1 trim "$(awk -v i="$i" 'BEGIN { print i * 0.05 }')" 0.05 stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')"
        if awk -v r="${rms:-0}" 'BEGIN { exit !(r > 0.001) }'; then sounding=$((sounding + 1)); fi
    done
    awk -v s="$sounding" -v w="$windows" 'BEGIN { printf "%d\n", 100 * s / w }'
}

peak_of() {
    sox "$1" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }'
}

# Records the clicks and the two given output ports for four seconds and checks that the output
# is processed: clicks alone sound in a few windows, while through the voices, delay and reverb
# the output keeps sounding between them.
expect_processed_clicks() {
    jack_rec -f "$work/input.wav" -d 4 -b 24 clicks:120_bpm >/dev/null 2>&1 &
    local rec_in=$!
    jack_rec -f "$work/output.wav" -d 4 -b 24 "$1" "$2" >/dev/null 2>&1
    wait "$rec_in"

    local input_sounding output_sounding
    input_sounding="$(sounding_percent "$work/input.wav")"
    output_sounding="$(sounding_percent "$work/output.wav")"
    echo "input peak $(peak_of "$work/input.wav"), sounding ${input_sounding}% of the time"
    echo "output peak $(peak_of "$work/output.wav"), sounding ${output_sounding}% of the time"
    [ "$input_sounding" -gt 0 ] && [ "$input_sounding" -lt 30 ] && [ "$output_sounding" -gt 60 ]
}
