#!/usr/bin/env python3
"""Draws Parvel's icon (a white 'P' on a teal disc, 32x32 and 16x16, 32-bit
colour) and writes parvel.ico and the small parvel-small.ico beside this
script."""
import os
import struct


def pixel(size, x, y):
    c = (size - 1) / 2.0
    r = size / 2.0 - 0.5
    dx, dy = x - c, y - c
    if dx * dx + dy * dy > r * r:
        return (0, 0, 0, 0)
    u, v = x / size, y / size  # the letter, in unit coordinates
    stem = 0.30 <= u <= 0.44 and 0.20 <= v <= 0.80
    bx, by = (u - 0.47) / 0.22, (v - 0.37) / 0.17
    ring = 0.45 <= bx * bx + by * by <= 1.0 and u >= 0.40
    if stem or ring:
        return (255, 255, 255, 255)
    return (0x2e, 0x8b, 0x87, 255)  # r, g, b, a


def image(size):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up
        for x in range(size):
            r, g, b, a = pixel(size, x, y)
            rows.append(struct.pack("BBBB", b, g, r, a))
    mask_row = ((size + 31) // 32) * 4
    return header + b"".join(rows) + b"\0" * (mask_row * size)


def write_icon(name, sizes):
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), "wb") as f:
        f.write(out)


def main():
    write_icon("parvel.ico", [32, 16])
    write_icon("parvel-small.ico", [16])  # the second icon group, which nothing selects


if __name__ == "__main__":
    main()
