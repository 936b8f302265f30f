#!/usr/bin/env python3
"""Prints the parameters the standalone app stored in its settings file, one "id value" a line.

The app keeps the processor state as the framework's base64 text of a binary block: an 8-byte
header (magic, length) and the XML text of the parameter tree."""
import sys
import xml.etree.ElementTree as ET

ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def decode(text):
    size_text, _, data = text.partition(".")
    size = int(size_text)
    bits = 0
    for i, ch in enumerate(data):
        bits |= ALPHABET.index(ch) << (6 * i)  # six bits at a time, least significant first
    return bits.to_bytes((6 * len(data) + 7) // 8, "little")[:size]


def main(path):
    settings = ET.parse(path).getroot()
    value = None
    for entry in settings.iter("VALUE"):
        if entry.get("name") == "filterState":
            value = entry.get("val")
    if value is None:
        sys.exit("no filterState in " + path)
    block = decode(value)
    text = block[8:].split(b"\0", 1)[0].decode("utf-8")
    for param in ET.fromstring(text).iter("PARAM"):
        print(param.get("id"), param.get("value"))


if __name__ == "__main__":
    main(sys.argv[1])
