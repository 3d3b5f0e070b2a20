#!/usr/bin/env python3
"""Writes the scenarios' small map: small_map.bmp, 64 x 48, 24-bit, the pixel at (x, y) of red
4x, green 4y, blue 90."""
import struct

WIDTH, HEIGHT = 64, 48
rows = []
for y in range(HEIGHT - 1, -1, -1):  # a BMP's rows run bottom-up
    row = b"".join(struct.pack("BBB", 90, 4 * y, 4 * x) for x in range(WIDTH))  # blue, green, red
    rows.append(row + b"\0" * (-len(row) % 4))
pixels = b"".join(rows)
header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
with open("small_map.bmp", "wb") as out:
    out.write(header + info + pixels)
