#!/usr/bin/env python3
"""Draws the program's icon (resource 107): a red rounded square with a white downward arrow
onto a bar, at 16, 32 and 48 pixels, written as vigil-setup.ico (32-bit images with alpha)."""
import struct
import sys

RED = (0xC0, 0x39, 0x2B)
WHITE = (0xFF, 0xFF, 0xFF)


def coverage(inside, x, y, samples=4):
    hits = 0
    for i in range(samples):
        for j in range(samples):
            if inside(x + (i + 0.5) / samples, y + (j + 0.5) / samples):
                hits += 1
    return hits / (samples * samples)


def draw(size):
    s = size / 32.0
    r = 6 * s

    def in_card(px, py):
        cx = min(max(px, r + 1 * s), size - 1 * s - r)
        cy = min(max(py, r + 1 * s), size - 1 * s - r)
        return (px - cx) ** 2 + (py - cy) ** 2 <= r * r

    def in_mark(px, py):
        u, v = px / s, py / s
        stem = 13.5 <= u <= 18.5 and 6 <= v <= 16
        head = 9 <= v <= 21 and abs(u - 16) <= (21 - v) * 0.75 and v >= 14
        bar = 8 <= u <= 24 and 23.5 <= v <= 26.5
        return stem or head or bar

    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            a = coverage(in_card, x, y)
            m = coverage(in_mark, x, y)
            rgb = tuple(round(RED[k] * (1 - m) + WHITE[k] * m) for k in range(3))
            row.append((rgb, round(a * 255)))
        rows.append(row)
    return rows


def bmp_entry(size):
    rows = draw(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(
        bytes((b, g, r, a)) for row in reversed(rows) for ((r, g, b), a) in row)
    mask_row = ((size + 31) // 32) * 4
    mask = b"\0" * (mask_row * size)
    return header + pixels + mask


def main(out):
    sizes = (16, 32, 48)
    images = [bmp_entry(n) for n in sizes]
    data = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for n, img in zip(sizes, images):
        data += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    with open(out, "wb") as f:
        f.write(data + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "vigil-setup.ico")
