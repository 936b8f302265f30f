#!/usr/bin/env bash
# Harmony voices on sampled instruments: writes a scale melody per instrument as MIDI, renders it
# with fluidsynth and the General MIDI sound font, runs it through veltrane-render with voice A
# alone, and prints each note's voice pitch against the scale note the interval should give.
# Needs the packages fluidsynth and fluid-soundfont-gm.
#   bench/tracking/run.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../../build}"
render="$build/bin/veltrane-render"
font=/usr/share/sounds/sf2/FluidR3_GM.sf2
command -v fluidsynth >/dev/null && [ -f "$font" ] || { echo "needs: apt install fluidsynth fluid-soundfont-gm" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# name, GM program, key (0 = C), interval choice (6 = "+4", 8 = "+7"), notes, expected semitones
cases=(
    "violin 40 2 6 62,64,66,67,69,71,73,74 4,3,3,4,4,3,3,4"
    "choir 52 7 8 55,57,59,60,62,64,66,67 7,7,7,7,7,7,6,7"
    "guitar 25 4 8 52,54,56,57,59,61,63,64 7,7,7,7,7,7,6,7"
    "sax 65 10 6 58,60,62,63,65,67,69,70 4,3,3,4,4,3,3,4"
)
for entry in "${cases[@]}"; do
    read -r name program key choice notes semitones <<<"$entry"
    python3 "$here/write_midi.py" "$work/$name.mid" "$program" "$notes"
    fluidsynth -ni -F "$work/$name.wav" -r 48000 "$font" "$work/$name.mid" >/dev/null 2>&1
    "$render" -q --set harmony.key="$key" --set harmony.voiceA.interval="$choice" --set harmony.voiceB.level=0 \
        --set mix.killDry=1 --set dual.enabled=0 --set delay.enabled=0 --set space.enabled=0 --tail 0.5 \
        "$work/$name.wav" "$work/$name-voice.wav"
    echo "== $name, key $key, choice $choice: the input, then the voice"
    python3 "$here/voice_pitch.py" "$work/$name.wav" "$notes" "$(echo "$notes" | sed 's/[0-9]*/0/g')" 0 | sed 's/voice at/input at/'
    python3 "$here/voice_pitch.py" "$work/$name-voice.wav" "$notes" "$semitones" 0.02
done
