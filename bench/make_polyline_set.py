#!/usr/bin/env python3
"""Writes a polyline shapefile set (.shp, .shx, .dbf) for the load benchmark.

usage: make_polyline_set.py BASE [LINES [VERTICES [square]]]

BASE.shp/.shx/.dbf get LINES polylines (default 10000) of VERTICES vertices each (default
100), random walks inside the 80.0-80.5 E / 13.0-13.25 N box, whose header box is exactly that
box so that a generated surface 2048 wide is 1024 high; with "square" the box reaches 13.5 N
and the surface is 2048 high. The .dbf holds one numeric ID field. The walk is seeded, so
every run writes the same bytes.
"""

import random
import struct
import sys
from array import array

X_MIN, Y_MIN, X_MAX, Y_MAX = 80.0, 13.0, 80.5, 13.25
STEP = 0.002  # degrees per vertex at most: about 8 pixels of a 2048-wide surface


def header(file_length_bytes):
    h = struct.pack(">7i", 9994, 0, 0, 0, 0, 0, file_length_bytes // 2)
    h += struct.pack("<2i", 1000, 3)
    h += struct.pack("<8d", X_MIN, Y_MIN, X_MAX, Y_MAX, 0.0, 0.0, 0.0, 0.0)
    return h


def walk(rng, count):
    x = rng.uniform(X_MIN, X_MAX)
    y = rng.uniform(Y_MIN, Y_MAX)
    points = array("d")
    xs = []
    ys = []
    for _ in range(count):
        x = min(max(x + rng.uniform(-STEP, STEP), X_MIN), X_MAX)
        y = min(max(y + rng.uniform(-STEP, STEP), Y_MIN), Y_MAX)
        points.append(x)
        points.append(y)
        xs.append(x)
        ys.append(y)
    if sys.byteorder != "little":
        points.byteswap()
    return points, (min(xs), min(ys), max(xs), max(ys))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    base = sys.argv[1]
    lines = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    vertices = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    if len(sys.argv) > 4:
        if sys.argv[4] != "square":
            sys.exit(__doc__)
        global Y_MAX
        Y_MAX = Y_MIN + (X_MAX - X_MIN)
    rng = random.Random(5)

    records = []
    for _ in range(lines):
        points, box = walk(rng, vertices)
        contents = struct.pack("<i4d2ii", 3, *box, 1, vertices, 0) + points.tobytes()
        records.append(contents)

    offset = 100
    shx_entries = []
    with open(base + ".shp", "wb") as shp:
        total = 100 + sum(8 + len(c) for c in records)
        shp.write(header(total))
        for number, contents in enumerate(records, 1):
            shx_entries.append(struct.pack(">2i", offset // 2, len(contents) // 2))
            shp.write(struct.pack(">2i", number, len(contents) // 2))
            shp.write(contents)
            offset += 8 + len(contents)
    with open(base + ".shx", "wb") as shx:
        shx.write(header(100 + 8 * len(records)))
        shx.write(b"".join(shx_entries))

    width = 8
    with open(base + ".dbf", "wb") as dbf:
        header_length = 32 + 32 + 1
        dbf.write(struct.pack("<4BIHH20x", 3, 126, 12, 22, lines, header_length, 1 + width))
        dbf.write(struct.pack("<11sc4xBB14x", b"ID", b"N", width, 0))
        dbf.write(b"\r")
        for number in range(1, lines + 1):
            dbf.write(b" " + str(number).rjust(width).encode("ascii"))
        dbf.write(b"\x1a")
    print(f"{base}.shp: {lines} polylines, {lines * vertices} vertices")


if __name__ == "__main__":
    main()
