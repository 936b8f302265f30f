"""Three short melodic phrases for measuring the presets' loudness: a steel-string guitar, a
   choir and a violin, written as MIDI and rendered with fluidsynth and the General MIDI sound
   font (apt install fluidsynth fluid-soundfont-gm), dry (no reverb or chorus of its own), into
   WORK_DIR/{guitar,choir,violin}.wav.
   phrases.py WORK_DIR"""
import os, subprocess, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from midifiles import TICKS_PER_QUARTER, vlq, write_track  # noqa: E402

FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
# (name, General MIDI program, notes as (MIDI note, beats), velocity); a beat is 0.5 s.
PHRASES = [
    ("guitar", 25, [(64, 1), (67, 1), (69, 1), (71, 2), (69, 1), (67, 1), (64, 2), (62, 1), (64, 1), (67, 2), (60, 2)], 96),
    ("choir", 52, [(60, 2), (62, 1), (64, 1), (67, 3), (65, 1), (64, 2), (62, 2), (60, 4)], 90),
    ("violin", 40, [(69, 1), (71, 1), (72, 2), (74, 1), (76, 1), (77, 2), (76, 1), (74, 1), (72, 2), (71, 1), (69, 3)], 92),
]
TICKS = TICKS_PER_QUARTER  # a beat, at the default 120 BPM: 0.5 s


def write_midi(path, program, notes, velocity):
    events = bytes([0x00, 0xC0, program])
    pending = TICKS  # half a second of silence first
    for note, beats in notes:
        events += vlq(pending) + bytes([0x90, note, velocity])
        events += vlq(beats * TICKS - 24) + bytes([0x80, note, 0])
        pending = 24  # a short breath between notes
    events += vlq(2 * TICKS) + b"\xff\x2f\x00"
    write_track(path, events)


def main():
    work = sys.argv[1]
    os.makedirs(work, exist_ok=True)
    for name, program, notes, velocity in PHRASES:
        mid, wav = os.path.join(work, name + ".mid"), os.path.join(work, name + ".wav")
        write_midi(mid, program, notes, velocity)
        subprocess.run(["fluidsynth", "-ni", "-R", "0", "-C", "0", "-F", wav, "-r", "48000", FONT, mid], check=True, capture_output=True)
        print(wav)


main()
