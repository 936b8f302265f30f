"""Harmony voices on sampled instruments. For each instrument: writes a melody (a scale up, then
   leaps) as MIDI, renders it with fluidsynth and the General MIDI sound font, runs it through
   veltrane-render with voice A alone at "+4" and at "+7", and prints each note's voice pitch
   against the scale note the interval should give, and against the input's own pitch moved by
   that interval (a singer a little flat gets a voice as flat: that is in tune with the singer);
   then how often the tracker's followed note is wrong, from veltrane-harmony-measure --follow.
   melodies.py BUILD_DIR WORK_DIR"""
import math, os, subprocess, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from audiofiles import read_wav  # noqa: E402
from midifiles import vlq, write_track  # noqa: E402

FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
SCALES = {0: [0, 2, 4, 5, 7, 9, 11], 1: [0, 2, 3, 5, 7, 8, 10]}  # major, natural minor
CHOICES = {6: ("+4", 2), 8: ("+7", 4)}  # the choice's index and its scale steps up

# name, General MIDI program, key (0 = C), scale, seconds per note, notes. The choir's "aah" swells
# in over about 0.3 s, so it sings slower. The steel guitar lets each note ring on under the next
# at about -4 dB: two notes sound at once, which a tracker of one note cannot name; it is measured
# apart from the totals.
MELODIES = [
    ("violin", 40, 2, 0, 0.6, [62, 64, 66, 67, 69, 71, 73, 74, 71, 67, 64, 69, 66, 62]),
    ("choir", 52, 7, 0, 1.2, [55, 57, 59, 60, 62, 64, 66, 67, 62, 59, 64, 60, 57, 55]),
    ("voice", 53, 5, 0, 0.6, [60, 62, 64, 65, 67, 69, 70, 72, 67, 64, 69, 65, 62, 60]),
    ("guitar", 24, 4, 0, 0.6, [52, 54, 56, 57, 59, 61, 63, 64, 59, 56, 61, 57, 54, 52]),
    ("sax", 65, 10, 0, 0.6, [58, 60, 62, 63, 65, 67, 69, 70, 65, 62, 67, 63, 60, 58]),
    ("flute", 73, 9, 1, 0.6, [69, 71, 72, 74, 76, 77, 79, 81, 76, 72, 77, 74, 71, 69]),
    ("steel guitar, ringing", 25, 4, 0, 0.6, [52, 54, 56, 57, 59, 61, 63, 64, 59, 56, 61, 57, 54, 52]),
]
RINGING = "steel guitar, ringing"


def write_midi(path, program, notes, seconds):
    ticks = round(seconds * 960)  # 120 bpm, 480 ticks per quarter
    events = bytes([0x00, 0xC0, program])
    for n in notes:
        events += vlq(0) + bytes([0x90, n, 90]) + vlq(ticks) + bytes([0x80, n, 0])
    events += vlq(0) + b"\xff\x2f\x00"
    write_track(path, events)


def strength(x, rate, f):
    w = 2 * math.pi * f / rate
    c = s = 0.0
    n = len(x)
    for i, v in enumerate(x):
        h = 0.5 - 0.5 * math.cos(2 * math.pi * i / n)
        c += v * h * math.cos(w * i)
        s += v * h * math.sin(w * i)
    return c * c + s * s


def pitch_cents(x, rate, k, seconds, expected, delay=0.0):
    """The pitch of note k's steady part (its last 60 % but 0.1 s) in cents from `expected`: a windowed
       DFT scanned around each of the first four harmonics 5 cents apart, then around the strongest
       1 cent apart (a sung or bowed note may have a weak fundamental)."""
    a = int(((k + 0.4) * seconds + delay) * rate)
    b = int(((k + 1) * seconds - 0.1 + delay) * rate)
    seg, r = x[a:b:2], rate / 2
    best = max(((c, h, strength(seg, r, h * expected * 2 ** (c / 1200))) for h in range(1, 5) for c in range(-150, 151, 5)), key=lambda t: t[2])
    c0, h = best[0], best[1]
    return max(range(c0 - 5, c0 + 6), key=lambda c: strength(seg, r, h * expected * 2 ** (c / 1200)))


def expected_semitones(note, key, scale, steps):
    ladder = [key + o + 12 * octave for octave in range(-1, 12) for o in SCALES[scale]]
    i = ladder.index(note)
    return ladder[i + steps] - note


def main():
    build, work = sys.argv[1], sys.argv[2]
    render = f"{build}/bin/veltrane-render"
    measure = f"{build}/bench/veltrane-harmony-measure"
    totals = {"notes": 0, "scale": 0, "input": 0}
    for name, program, key, scale, seconds, notes in MELODIES:
        stem = name.split(",")[0].replace(" ", "-")
        mid, wav = f"{work}/{stem}.mid", f"{work}/{stem}.wav"
        write_midi(mid, program, notes, seconds)
        subprocess.run(["fluidsynth", "-ni", "-F", wav, "-r", "48000", FONT, mid], check=True, capture_output=True)
        rate, dry = read_wav(wav)
        heard = [pitch_cents(dry, rate, k, seconds, 440 * 2 ** ((n - 69) / 12)) for k, n in enumerate(notes)]
        for choice, (label, steps) in CHOICES.items():
            out = f"{work}/{stem}-{choice}.wav"
            subprocess.run([render, "-q", "--set", f"harmony.key={key}", "--set", f"harmony.scale={scale}", "--set", f"harmony.voiceA.interval={choice}",
                            "--set", "harmony.voiceB.level=0", "--set", "mix.killDry=1", "--set", "dual.enabled=0", "--set", "delay.enabled=0",
                            "--set", "space.enabled=0", "--tail", "0.5", wav, out], check=True)
            rate, voice = read_wav(out)
            print(f"== {name} (program {program}), key {key}, {'minor' if scale else 'major'}, \"{label}\"")
            print("note  semis  input cents  voice cents  voice - input")
            for k, n in enumerate(notes):
                s = expected_semitones(n, key, scale, steps)
                c = pitch_cents(voice, rate, k, seconds, 440 * 2 ** ((n + s - 69) / 12), 0.02)
                rel = c - heard[k]
                if name != RINGING:
                    totals["notes"] += 1
                    totals["scale"] += abs(c) <= 25
                    totals["input"] += abs(rel) <= 25
                flag = "" if abs(c) <= 25 and abs(rel) <= 25 else "   <-"
                print(f"{n:4d}  {s:5d}  {heard[k]:+11d}  {c:+11d}  {rel:+13d}{flag}")
        subprocess.run([measure, "--follow", wav, "--notes", ",".join(map(str, notes)), "--note-seconds", str(seconds), "--key", str(key), "--scale", str(scale)], check=True)
    n = totals["notes"]
    print(f"\nall but the {RINGING}: voice within 25 cents of the scale note: {totals['scale']} of {n} ({100 * totals['scale'] / n:.1f} %); "
          f"of the input's pitch moved by the interval: {totals['input']} of {n} ({100 * totals['input'] / n:.1f} %)")


main()
