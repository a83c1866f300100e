#!/usr/bin/env python3
"""Small pixel jobs on the rendered skin images, with the standard library only.

    pngtool.py key-shadow IMAGE.png LIMIT   pixels with alpha <= LIMIT become 0xFFFF00FF, the
                                            colour key that cuts them out of the window region
    pngtool.py shadow IMAGE.png RRGGBB      pixels with alpha below 40 take the colour RRGGBB, so
                                            the soft edge stays dark where nothing blends it
    pngtool.py bmp IMAGE.png OUT.bmp        32-bit bottom-up BMP with the alpha kept
"""
import struct
import sys
import zlib

KEY = (0xFF, 0x00, 0xFF, 0xFF)


def read_png(path):
    """8-bit RGBA or RGB, not interlaced (what rsvg-convert writes): (width, height, rows)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"{path}: only 8-bit RGB(A) without interlace")
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 0xFF
            elif f == 2:
                line[i] = (line[i] + b) & 0xFF
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        prev = line
        if channels == 3:
            line = bytearray(b"".join(bytes(line[i:i + 3]) + b"\xff" for i in range(0, stride, 3)))
        rows.append(line)
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def key_shadow(path, limit):
    width, height, rows = read_png(path)
    for r in rows:
        for x in range(width):
            if r[4 * x + 3] <= limit:
                r[4 * x:4 * x + 4] = bytes(KEY)
    write_png(path, width, height, rows)


def shadow_colour(path, colour):
    rgb = bytes.fromhex(colour)
    width, height, rows = read_png(path)
    for r in rows:
        for x in range(width):
            if 0 < r[4 * x + 3] < 40:
                r[4 * x:4 * x + 3] = rgb
            elif r[4 * x + 3] == 0:
                r[4 * x:4 * x + 3] = b"\x00\x00\x00"
    write_png(path, width, height, rows)


def write_bmp(src, out):
    width, height, rows = read_png(src)
    pixels = b"".join(
        bytes((r[4 * x + 2], r[4 * x + 1], r[4 * x], r[4 * x + 3])) for r in reversed(rows)
        for x in range(width))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, len(pixels), 3780, 3780, 0, 0)
    with open(out, "wb") as f:
        f.write(header + info + pixels)


def main(argv):
    if len(argv) == 4 and argv[1] == "key-shadow":
        key_shadow(argv[2], int(argv[3]))
    elif len(argv) == 4 and argv[1] == "shadow":
        shadow_colour(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == "bmp":
        write_bmp(argv[2], argv[3])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
