#!/usr/bin/env python3
"""Prints the parameters the standalone app stored in its settings file, one "id value" a line;
with --source first, where the settings came from instead ("user FILE 0", "factory 8 1", ...).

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


def main(path, source_only=False):
    settings = ET.parse(path).getroot()
    value = None
    for entry in settings.iter("VALUE"):
        if entry.get("name") == "filterState":
            value = entry.get("val")
    if value is None:
        sys.exit("no filterState in " + path)
    block = decode(value)
    text = block[8:].split(b"\0", 1)[0].decode("utf-8")
    root = ET.fromstring(text)
    if source_only:
        # Where the settings came from: source, file or program, and whether changed since.
        where = root.get("loadedFile") or root.get("loadedProgram") or "-"
        print(root.get("loadedPreset"), where, root.get("loadedModified"))
        return
    for param in root.iter("PARAM"):
        print(param.get("id"), param.get("value"))


if __name__ == "__main__":
    if sys.argv[1] == "--source":
        main(sys.argv[2], source_only=True)
    else:
        main(sys.argv[1])
