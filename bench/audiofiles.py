"""WAV files as the measuring scripts read and write them: mono mixes of the file's channels."""
import struct


def read_wav(path):
    d = open(path, "rb").read()
    pos, fmt, data = 12, None, None
    while pos < len(d):
        cid = d[pos:pos + 4]
        size = struct.unpack("<I", d[pos + 4:pos + 8])[0]
        body = d[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        if cid == b"data":
            data = body
        pos += 8 + size + (size & 1)
    tag, channels, rate, _, _, bits = fmt
    n = len(data) // (bits // 8)
    values = struct.unpack("<%df" % n, data) if tag == 3 or bits == 32 else [v / 32768 for v in struct.unpack("<%dh" % n, data)]
    return rate, [sum(values[i:i + channels]) / channels for i in range(0, len(values), channels)]


def write_float_wav(path, rate, x):
    """A mono 32-bit float WAV file."""
    data = struct.pack("<%df" % len(x), *x)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 3, 1, rate, rate * 4, 4, 32) + b"data" + struct.pack("<I", len(data)) + data)
