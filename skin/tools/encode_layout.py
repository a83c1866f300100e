#!/usr/bin/env python3
"""Turns a readable layout source into the layout file the program reads.

The source is UTF-8 text with LF (or CR LF) line ends; the output is UTF-16 little-endian without
a byte-order mark, every line ended by CR LF, the last one included.

    encode_layout.py SOURCE OUTPUT
"""
import os
import sys


def encode(source: bytes) -> bytes:
    text = source.decode("utf-8")  # a malformed source stops the build here
    if text.startswith("\ufeff"):
        text = text[1:]
    if "\x00" in text:
        raise ValueError("a layout source cannot hold a zero character")
    lines = text.replace("\r\n", "\n").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return "".join(line + "\r\n" for line in lines).encode("utf-16-le")


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    src, out = argv[1], argv[2]
    try:
        with open(src, "rb") as f:
            data = encode(f.read())
    except (OSError, ValueError) as e:
        sys.stderr.write(f"{src}: {e}\n")
        return 1
    os.makedirs(os.path.dirname(out) or ".", exist_ok=True)
    tmp = out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
