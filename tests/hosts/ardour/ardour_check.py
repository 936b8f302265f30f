#!/usr/bin/env python3
"""Reads what an Ardour session keeps of the plug-in, and compares two audio files.

  ardour_check.py values SESSION_DIR FORMAT   the plug-in's own values (ID=value lines) from the
                                             state Ardour saved for it (LV2 or VST3)
  ardour_check.py compare A B [SECONDS]      peak of A and of A-B in dBFS, and the largest
                                             difference, from SECONDS on (48 kHz), over the
                                             shorter one; their lengths may differ by 16
                                             frames at most
"""
import base64
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

# JUCE's MemoryBlock::toBase64Encoding: "<size>.<characters>", six bits a character, lowest first.
JUCE_ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64(text):
    size, encoded = text.split(".", 1)
    number = 0
    for i, character in enumerate(encoded):
        number |= JUCE_ALPHABET.index(character) << (6 * i)
    return (number & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")


def values_from_block(block):
    """The PARAM values of the plug-in's state block ("VC2!", length, XML)."""
    start = block.index(b"VC2!") + 8
    text = block[start:].split(b"\0", 1)[0].decode("utf-8")
    root = ET.fromstring(text[text.index("<Veltrane"):])
    return {p.get("id"): float(p.get("value")) for p in root.iter("PARAM")}


def plugin_values(session_dir, plugin_format):
    session = ET.parse(f"{session_dir}/veltrane.ardour").getroot()
    for processor in session.iter("Processor"):
        if processor.get("name") != "Veltrane!":
            continue
        if plugin_format == "VST3":
            chunk = processor.find("vst3/chunk")
            return values_from_block(base64.b64decode(chunk.text.strip()))
        state_dir = processor.find("lv2").get("state-dir")
        state = open(f"{session_dir}/plugins/{processor.get('id')}/{state_dir}/state.ttl").read()
        encoded = re.search(r'StateString>\s+"([^"]+)"', state).group(1)
        return values_from_block(juce_base64(encoded))
    raise SystemExit("no Veltrane! in the session")


def samples(path):
    raw = subprocess.run(["sox", path, "-t", "f32", "-"], check=True, capture_output=True).stdout
    import array
    data = array.array("f")
    data.frombytes(raw)
    return data


def decibels(value):
    import math
    return 20 * math.log10(value) if value > 0 else float("-inf")


def main():
    if sys.argv[1] == "values":
        for key, value in sorted(plugin_values(sys.argv[2], sys.argv[3]).items()):
            print(f"{key}={value:g}")
    elif sys.argv[1] == "compare":
        a, b = samples(sys.argv[2]), samples(sys.argv[3])
        # Interleaved stereo: Ardour 8 may end an export up to a few frames before the take.
        if abs(len(a) - len(b)) > 32:
            print(f"lengths differ: {len(a) // 2} and {len(b) // 2} stereo samples")
            return 1
        length = min(len(a), len(b))
        a, b = a[:length], b[:length]
        skip = 2 * round(float(sys.argv[4]) * 48000) if len(sys.argv) > 4 else 0
        largest = max(abs(x - y) for x, y in zip(a[skip:], b[skip:]))
        print(f"peak {decibels(max(abs(x) for x in a)):.1f} dBFS, difference peak {decibels(largest):.1f} dBFS "
              f"({largest:.3g}) over {(len(a) - skip) // 2} stereo samples")
    return 0


if __name__ == "__main__":
    sys.exit(main())
