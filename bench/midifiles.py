"""Standard MIDI files for the measuring scripts: one track at 480 ticks per quarter note, so
   at the default 120 BPM 960 ticks are a second."""
import struct

TICKS_PER_QUARTER = 480


def vlq(n):
    """A delta time or length as a MIDI variable-length quantity."""
    b = [n & 0x7F]
    n >>= 7
    while n:
        b.insert(0, (n & 0x7F) | 0x80)
        n >>= 7
    return bytes(b)


def write_track(path, events):
    """A format-0 file of one track holding `events` (which end with the end-of-track event)."""
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS_PER_QUARTER) + b"MTrk" + struct.pack(">I", len(events)) + events)
