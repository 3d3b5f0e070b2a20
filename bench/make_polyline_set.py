#!/usr/bin/env python3
"""Writes a polyline shapefile set (.shp, .shx, .dbf) for the load benchmarks.

usage: make_polyline_set.py BASE [LINES [VERTICES [square]]] [--roads]

BASE.shp/.shx/.dbf get LINES polylines (default 10000) of VERTICES vertices each (default
100) inside the 80.0-80.5 E / 13.0-13.25 N box, whose header box is exactly that box so that a
generated surface 2048 wide is 1024 high; with "square" the box reaches 13.5 N and the surface
is 2048 high.

Without --roads each line is a random walk of steps up to about 8 pixels on each axis (of a
2048-wide surface) and the .dbf holds one numeric ID field. With --roads each line is shaped
like a road or a stream of a topographic layer: steps of 2 to 4 pixels along a heading that
turns a little at every vertex, and the .dbf holds a NAME, an F_CODE_DES class (roads, trails,
streams, contours, railways, power lines) and an RTT_DESCRI road class, so that the labels,
the layer classes and the road classes all run. The output is seeded: every run writes the
same bytes.
"""

import math
import random
import struct
import sys
from array import array

X_MIN, Y_MIN, X_MAX, Y_MAX = 80.0, 13.0, 80.5, 13.25
PIXEL = (X_MAX - X_MIN) / 2048  # degrees per pixel of a 2048-wide surface
STEP = 0.002  # the random walk's largest step on each axis: about 8 pixels

# Class texts with their share of the lines, as a topographic layer mixes them, and the road
# classes of the roads among them.
CLASSES = [("Road", 55), ("Trail", 10), ("Stream", 10), ("Contour", 12), ("Railroad", 5),
           ("Power Line", 3), ("River", 5)]
ROAD_CLASSES = [("Unknown", 40), ("Secondary Route", 35), ("Primary Route", 10), ("", 15)]
NAMES = ["Anna Salai", "Mount Road", "Beach Road", "Poonamallee High Road", "UNKNOWN",
         "Adyar River", "Cooum", "unk creek", "Lake View Street", "Station Road",
         "Kamarajar Salai", "Canal Bank Road", ""]


def header(file_length_bytes, y_max):
    h = struct.pack(">7i", 9994, 0, 0, 0, 0, 0, file_length_bytes // 2)
    h += struct.pack("<2i", 1000, 3)
    h += struct.pack("<8d", X_MIN, Y_MIN, X_MAX, y_max, 0.0, 0.0, 0.0, 0.0)
    return h


def clamp(value, low, high):
    return min(max(value, low), high)


def random_walk(rng, count, y_max):
    x = rng.uniform(X_MIN, X_MAX)
    y = rng.uniform(Y_MIN, y_max)
    for _ in range(count):
        x = clamp(x + rng.uniform(-STEP, STEP), X_MIN, X_MAX)
        y = clamp(y + rng.uniform(-STEP, STEP), Y_MIN, y_max)
        yield x, y


def road(rng, count, y_max):
    x = rng.uniform(X_MIN, X_MAX)
    y = rng.uniform(Y_MIN, y_max)
    heading = rng.uniform(0, 2 * math.pi)
    for _ in range(count):
        heading += rng.gauss(0, 0.25)
        step = rng.uniform(2, 4) * PIXEL
        nx, ny = x + step * math.cos(heading), y + step * math.sin(heading)
        if not (X_MIN <= nx <= X_MAX and Y_MIN <= ny <= y_max):
            heading += math.pi  # turns back at the edge of the box
            nx, ny = clamp(nx, X_MIN, X_MAX), clamp(ny, Y_MIN, y_max)
        x, y = nx, ny
        yield x, y


def pick(rng, table):
    total = sum(share for _, share in table)
    at = rng.uniform(0, total)
    for value, share in table:
        at -= share
        if at <= 0:
            return value
    return table[-1][0]


def write_dbf(path, fields, rows):
    """fields: (name, type, width); rows: tuples of texts."""
    header_length = 32 + 32 * len(fields) + 1
    record_length = 1 + sum(width for _, _, width in fields)
    with open(path, "wb") as dbf:
        dbf.write(struct.pack("<4BIHH20x", 3, 126, 12, 22, len(rows), header_length,
                              record_length))
        for name, kind, width in fields:
            dbf.write(struct.pack("<11sc4xBB14x", name.encode("ascii"), kind.encode("ascii"),
                                  width, 0))
        dbf.write(b"\r")
        chunk = []
        for row in rows:
            record = b" "
            for (_, kind, width), text in zip(fields, row):
                data = text.encode("latin-1")[:width]
                record += data.rjust(width) if kind == "N" else data.ljust(width)
            chunk.append(record)
        dbf.write(b"".join(chunk))
        dbf.write(b"\x1a")


def main():
    args = [a for a in sys.argv[1:] if a != "--roads"]
    roads = len(args) != len(sys.argv) - 1
    if not args:
        sys.exit(__doc__)
    base = args[0]
    lines = int(args[1]) if len(args) > 1 else 10000
    vertices = int(args[2]) if len(args) > 2 else 100
    y_max = Y_MAX
    if len(args) > 3:
        if args[3] != "square":
            sys.exit(__doc__)
        y_max = Y_MIN + (X_MAX - X_MIN)
    rng = random.Random(5)
    shape = road if roads else random_walk

    offset = 100
    total = 100 + lines * (8 + 44 + 4 + 16 * vertices)
    shx_entries = array("i")
    rows = []
    with open(base + ".shp", "wb") as shp:
        shp.write(header(total, y_max))
        for number in range(1, lines + 1):
            points = array("d")
            for x, y in shape(rng, vertices, y_max):
                points.append(x)
                points.append(y)
            xs, ys = points[0::2], points[1::2]
            if sys.byteorder != "little":
                points.byteswap()
            contents = struct.pack("<i4d2ii", 3, min(xs), min(ys), max(xs), max(ys), 1,
                                   vertices, 0) + points.tobytes()
            shx_entries.append(offset // 2)
            shx_entries.append(len(contents) // 2)
            shp.write(struct.pack(">2i", number, len(contents) // 2))
            shp.write(contents)
            offset += 8 + len(contents)
            if roads:
                kind = pick(rng, CLASSES)
                rows.append((rng.choice(NAMES), kind,
                             pick(rng, ROAD_CLASSES) if kind == "Road" else ""))
            else:
                rows.append((str(number),))
    if sys.byteorder == "little":
        shx_entries.byteswap()  # the index's offsets and lengths are big-endian
    with open(base + ".shx", "wb") as shx:
        shx.write(header(100 + 8 * lines, y_max))
        shx.write(shx_entries.tobytes())

    if roads:
        fields = [("NAME", "C", 30), ("F_CODE_DES", "C", 40), ("RTT_DESCRI", "C", 30)]
    else:
        fields = [("ID", "N", 8)]
    write_dbf(base + ".dbf", fields, rows)
    print(f"{base}.shp: {lines} polylines, {lines * vertices} vertices")


if __name__ == "__main__":
    main()
