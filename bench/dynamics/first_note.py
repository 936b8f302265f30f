"""The first note of a phrase against the ones after it. Writes a phrase of four equal notes
   (G3 on a steel guitar, 0.4 s each, -15 dBFS) after 1 s, 0.5 s, 3 s and 10 s of silence, renders
   it with fluidsynth and the General MIDI sound font, runs it through veltrane-render with each
   preset given, with its dynamics on and off, and prints how much louder the first note of each
   phrase is than the mean of the three after it: over its first 60 ms and over 50-350 ms.
   first_note.py BUILD_DIR WORK_DIR PRESET_INDEX..."""
import math, os, struct, subprocess, sys

FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
GAPS = [1.0, 0.5, 3.0, 10.0]
NOTE, SECONDS, GAIN = 55, 0.4, 10.0


def vlq(n):
    b = [n & 0x7F]
    n >>= 7
    while n:
        b.insert(0, (n & 0x7F) | 0x80)
        n >>= 7
    return bytes(b)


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
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" + struct.pack(">I", len(events)) + events)
    return starts


def read_wav(path):
    d = open(path, "rb").read()
    pos, fmt, data = 12, None, None
    while pos < len(d):
        cid, size = d[pos:pos + 4], struct.unpack("<I", d[pos + 4:pos + 8])[0]
        if cid == b"fmt ":
            fmt = struct.unpack("<HHIIHH", d[pos + 8:pos + 24])
        if cid == b"data":
            data = d[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    tag, channels, rate, _, _, bits = fmt
    n = len(data) // (bits // 8)
    values = struct.unpack("<%df" % n, data) if tag == 3 or bits == 32 else [v / 32768 for v in struct.unpack("<%dh" % n, data)]
    return rate, [sum(values[i:i + channels]) / channels for i in range(0, len(values), channels)]


def write_float_wav(path, rate, x):
    data = struct.pack("<%df" % len(x), *x)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 3, 1, rate, rate * 4, 4, 32) + b"data" + struct.pack("<I", len(data)) + data)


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
