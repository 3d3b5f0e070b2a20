#!/usr/bin/env python3
"""Writes the scenarios' shapefile set roads.shp, roads.shx, roads.dbf: box 80.0-80.5 E by
13.0-13.25 N, one polyline along 13.125 N from 80.1 to 80.4 E named "Mount Road", and one point
at 80.25 E 13.2 N named "Chennai"."""
import struct

BOX = (80.0, 13.0, 80.5, 13.25)


def polyline(points):
    body = struct.pack("<i4dii", 3, *BOX, 1, len(points)) + struct.pack("<i", 0)
    return body + b"".join(struct.pack("<2d", x, y) for x, y in points)


def point(x, y):
    return struct.pack("<i2d", 1, x, y)


records = [polyline([(80.1, 13.125), (80.4, 13.125)]), point(80.25, 13.2)]
names = [b"Mount Road", b"Chennai"]


def header(length_words):
    return (struct.pack(">i5ii", 9994, 0, 0, 0, 0, 0, length_words)
            + struct.pack("<ii4d4d", 1000, 3, *BOX, 0, 0, 0, 0))


shp = b""
shx = b""
for number, contents in enumerate(records, 1):
    shx += struct.pack(">ii", (100 + len(shp)) // 2, len(contents) // 2)
    shp += struct.pack(">ii", number, len(contents) // 2) + contents
with open("roads.shp", "wb") as out:
    out.write(header((100 + len(shp)) // 2) + shp)
with open("roads.shx", "wb") as out:
    out.write(header((100 + len(shx)) // 2) + shx)

field = b"NAME".ljust(11, b"\0") + b"C" + b"\0" * 4 + bytes([12]) + b"\0" * 15
dbf_header = struct.pack("<B3xIHH20x", 3, len(records), 32 + 32 + 1, 1 + 12) + field + b"\r"
rows = b"".join(b" " + name.ljust(12) for name in names)
with open("roads.dbf", "wb") as out:
    out.write(dbf_header + rows + b"\x1a")
