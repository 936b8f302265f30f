"""The first note of a phrase against the ones after it. Writes a phrase of four equal notes
   (G3 on a steel guitar, 0.4 s each, -15 dBFS) after 1 s, 0.5 s, 3 s and 10 s of silence, renders
   it with fluidsynth and the General MIDI sound font, runs it through veltrane-render with each
   preset given, with its dynamics on and off, and prints how much louder the first note of each
   phrase is than the mean of the three after it: over its first 60 ms and over 50-350 ms.
   first_note.py BUILD_DIR WORK_DIR PRESET_INDEX..."""
import math, os, subprocess, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from audiofiles import read_wav, write_float_wav  # noqa: E402
from midifiles import vlq, write_track  # noqa: E402

FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
GAPS = [1.0, 0.5, 3.0, 10.0]
NOTE, SECONDS, GAIN = 55, 0.4, 10.0


def write_phrases(path):
    events, starts, now, pending = bytes([0x00, 0xC0, 25]), [], 0.0, 0
    for gap in GAPS:
        pending += round(gap * 960)
        now += gap
        for _ in range(4):
            events += vlq(pending) + bytes([0x90, NOTE, 100])
            pending = 0
            starts.append(now)
            events += vlq(round(SECONDS * 960)) + bytes([0x80, NOTE, 0])
            now += SECONDS
    events += vlq(round(2 * 960)) + b"\xff\x2f\x00"
    write_track(path, events)
    return starts


def levels(path, starts, begin, end):
    rate, x = read_wav(path)
    out = []
    for s in starts:
        seg = x[int((s + begin) * rate):int((s + end) * rate)]
        out.append(10 * math.log10(sum(v * v for v in seg) / len(seg) + 1e-20))
    return out


def main():
    build, work, presets = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(work, exist_ok=True)
    mid, wav, out = (os.path.join(work, n) for n in ("phrases.mid", "phrases.wav", "out.wav"))
    starts = write_phrases(mid)
    subprocess.run(["fluidsynth", "-ni", "-F", wav, "-r", "48000", FONT, mid], check=True, capture_output=True)
    rate, x = read_wav(wav)
    write_float_wav(wav, rate, [GAIN * v for v in x])
    render = os.path.join(build, "bin", "veltrane-render")
    for preset in presets:
        for dynamics in ("1", "0"):
            subprocess.run([render, "-q", "--preset", preset, "--set", "dynamics.enabled=" + dynamics, wav, out], check=True, capture_output=True)
            row = []
            for begin, end in ((0.0, 0.06), (0.05, 0.35)):
                lv = levels(out, starts, begin, end)
                row.append(" ".join("%+.1f" % (lv[4 * g] - sum(lv[4 * g + 1:4 * g + 4]) / 3) for g in (1, 2, 3)))
            print("preset %s, dynamics %s: first note after 0.5/3/10 s, first 60 ms %s dB; 50-350 ms %s dB" % (preset, "on " if dynamics == "1" else "off", row[0], row[1]))


main()
