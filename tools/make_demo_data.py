#!/usr/bin/env python3
"""Writes the bundled demo into data/demo/: an invented town on the area of the program's
built-in map calibration (12.980398..13.008697 N, 80.220582..80.264992 E, Chennai), drawn here
from our own vector features, no third-party map data:

  home.bmp          the map image, 8-bit palettized, run-length encoded
  home.ndx          its calibration: the built-in values, so the dialogs' defaults just work
  home.shp/.shx/.dbf the same features as a shapefile set of polylines, with the attribute
                    fields and class words the program's layer and road classes recognise
  track.nmea        a drive along the town's roads, one fix a second, $GPGGA and $GPRMC

Deterministic: the same bytes on every run. Python 3 standard library only.

Usage: tools/make_demo_data.py [FOLDER]   (default: data/demo beside this tool's folder)
"""

import math
import pathlib
import struct
import sys

# The built-in calibration: (latitude, longitude) at image pixel (column, row).
LAT1, LON1, X1, Y1 = 12.980398, 80.220582, 151, 794
LAT2, LON2, X2, Y2 = 13.008697, 80.264992, 1190, 113
WIDTH, HEIGHT = 1344, 912  # the calibration's pixels lie inside with a margin of 110 or more


def to_geo(x, y):
    """Latitude and longitude of an image position, rounded as survey data would be."""
    lat = LAT1 + (y - Y1) * (LAT2 - LAT1) / (Y2 - Y1)
    lon = LON1 + (x - X1) * (LON2 - LON1) / (X2 - X1)
    return round(lat, 6), round(lon, 6)


def to_pixel(lat, lon):
    """The program's projection without its final truncation: pixel (i, j) covers [i, i+1)."""
    y = (lat - LAT1) / (LAT2 - LAT1) * (Y2 - Y1) + Y1
    x = (lon - LON1) / (LON2 - LON1) * (X2 - X1) + X1
    return x, y


# ---------------------------------------------------------------------------------------------
# The town, laid out in image positions. The program draws a record's name at its last vertex,
# so each piece of a road ends where its name should stand.

RIVER_WIDTH = 26
ROAD_STYLES = {  # road class: (fill width, casing width)
    "Primary Route": (13, 17),
    "Secondary Route": (9, 13),
    "Local Road": (6, 9),
}


MAIN_ROAD = [(0, 712), (170, 668), (330, 628), (505, 586), (700, 530), (900, 470),
             (1100, 408), (1344, 330)]


def main_road_y(x):
    """Row of Main Road's centre line at column x, where the side streets meet it."""
    for (ax, ay), (bx, by) in zip(MAIN_ROAD, MAIN_ROAD[1:]):
        if ax <= x <= bx:
            return ay + (by - ay) * (x - ax) / (bx - ax)
    raise ValueError(x)


def lake_ring():
    cx, cy, rx, ry = 330, 238, 104, 60
    ring = []
    for k in range(24):
        a = 2 * math.pi * k / 24
        wobble = 1 + 0.08 * math.sin(3 * a) + 0.05 * math.cos(5 * a)
        ring.append((round(cx + rx * wobble * math.cos(a), 1),
                     round(cy + ry * wobble * math.sin(a), 1)))
    return ring + ring[:1]


def features():
    """(class text, road class, name, vertices) in drawing order; a closed ring repeats its
    first vertex."""
    f = []

    def add(cls, rtt, name, points):
        f.append((cls, rtt, name, points))

    add("Water", "", "Lotus Lake", lake_ring())
    add("Trees", "", "Green Park",
        [(250, 432), (420, 440), (440, 520), (405, 572), (262, 585), (236, 510), (250, 432)])
    add("Trees", "", "Fort Garden",
        [(1050, 172), (1130, 172), (1130, 238), (1050, 238), (1050, 172)])
    river = [(1344, 600), (1200, 640), (1000, 690), (800, 700), (600, 760), (400, 800),
             (200, 770), (0, 800)]
    add("River", "", "Sandy River", river[:5])
    add("River", "", "Sandy River", river[4:])
    add("Railroad", "", "Railway", [(120, 0), (150, 300), (185, 600), (200, 912)])

    local = "Local Road"
    for y, name in ((160, "North St"), (340, "Market St")):
        add("Road", local, name, [(1250, y), (600, y)])
    for x, name in ((660, "Lotus St"), (760, "Bazaar St"), (1040, "Fort St"), (1140, "Canal St")):
        add("Road", local, name, [(x, 120), (x, round(main_road_y(x), 1))])
    add("Road", local, "Lake View Rd", [(480, 200), (440, 158), (330, 150), (235, 175)])
    add("Road", local, "Station Rd", [(492, 400), (165, 400)])
    add("Road", local, "River Road", [(515, 730), (600, 728), (800, 668), (905, 662)])

    secondary = "Secondary Route"
    add("Road", secondary, "Temple St", [(918, 250), (600, 250)])
    add("Road", secondary, "Temple St", [(918, 250), (1040, 250), (1140, 250), (1250, 250)])
    add("Road", secondary, "Mill Road", [(470, 0), (480, 200), (492, 400), (505, 586)])
    add("Road", secondary, "Mill Road", [(505, 586), (515, 760), (523, 912)])
    add("Road", secondary, "Beach Road", [(900, 470), (905, 700), (899, 912)])
    add("Road", secondary, "Beach Road", [(918, 250), (926, 160), (930, 120), (940, 0)])
    add("Road", secondary, "Beach Road", [(900, 470), (910, 340), (918, 250)])

    primary = "Primary Route"
    add("Road", primary, "Main Road", list(reversed(MAIN_ROAD[:4])))
    add("Road", primary, "Main Road", MAIN_ROAD[3:6])
    add("Road", primary, "Main Road", MAIN_ROAD[5:])
    return f


# The drive: west to east on Main Road, north on Beach Road, east along Temple St.
ROUTE = [(250, 648), (330, 628), (505, 586), (700, 530), (900, 470), (910, 340), (918, 250),
         (1040, 250), (1140, 250), (1190, 250)]

# ---------------------------------------------------------------------------------------------
# The map image.

PALETTE = {  # name: (red, green, blue)
    "land": (242, 238, 226),
    "water": (185, 215, 240),
    "bank": (120, 165, 210),
    "park": (200, 226, 180),
    "park edge": (150, 190, 130),
    "building": (214, 200, 186),
    "building edge": (165, 145, 130),
    "casing": (150, 140, 130),
    "Primary Route": (250, 196, 110),
    "Secondary Route": (255, 236, 160),
    "Local Road": (255, 255, 255),
    "rail": (95, 95, 95),
    "sleeper": (255, 255, 255),
}
INDEX = {name: i for i, name in enumerate(PALETTE)}


class Canvas:
    def __init__(self, width, height, colour):
        self.width, self.height = width, height
        self.pixels = bytearray([INDEX[colour]]) * (width * height)

    def at(self, x, y):
        return self.pixels[y * self.width + x]

    def stroke(self, points, width, colour, dash=0):
        """A polyline of round joins and ends: every pixel whose centre lies within half the
        width of a segment. With a dash length, only every other dash along the line."""
        r = width / 2
        value = INDEX[colour]
        along = 0.0
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            dx, dy = bx - ax, by - ay
            length2 = dx * dx + dy * dy
            length = math.sqrt(length2)
            x0 = max(0, int(min(ax, bx) - r))
            x1 = min(self.width - 1, int(max(ax, bx) + r) + 1)
            y0 = max(0, int(min(ay, by) - r))
            y1 = min(self.height - 1, int(max(ay, by) + r) + 1)
            for y in range(y0, y1 + 1):
                cy = y + 0.5
                row = y * self.width
                for x in range(x0, x1 + 1):
                    cx = x + 0.5
                    t = ((cx - ax) * dx + (cy - ay) * dy) / length2 if length2 else 0.0
                    t = min(1.0, max(0.0, t))
                    ex, ey = ax + t * dx - cx, ay + t * dy - cy
                    if ex * ex + ey * ey > r * r:
                        continue
                    if dash and int((along + t * length) / dash) % 2:
                        continue
                    self.pixels[row + x] = value
            along += length

    def fill(self, ring, colour):
        """Even-odd fill of a closed ring, sampled at pixel centres."""
        value = INDEX[colour]
        edges = list(zip(ring, ring[1:]))
        y0 = max(0, int(min(p[1] for p in ring)))
        y1 = min(self.height - 1, int(max(p[1] for p in ring)) + 1)
        for y in range(y0, y1 + 1):
            cy = y + 0.5
            crossings = sorted(ax + (cy - ay) * (bx - ax) / (by - ay)
                               for (ax, ay), (bx, by) in edges
                               if (ay <= cy) != (by <= cy))
            for left, right in zip(crossings[::2], crossings[1::2]):
                for x in range(max(0, math.ceil(left - 0.5)),
                               min(self.width - 1, math.floor(right - 0.5)) + 1):
                    self.pixels[y * self.width + x] = value

    def all_land(self, x0, y0, x1, y1):
        if x0 < 0 or y0 < 0 or x1 >= self.width or y1 >= self.height:
            return False
        land = INDEX["land"]
        return all(self.at(x, y) == land for y in range(y0, y1 + 1) for x in range(x0, x1 + 1))


def pixels_of(points):
    return [to_pixel(*to_geo(x, y)) for x, y in points]


def draw_map(layout):
    """Draws the features, then sets buildings on the free land along the streets; returns the
    canvas and the buildings as rings in image positions."""
    canvas = Canvas(WIDTH, HEIGHT, "land")
    roads, rivers, rails = [], [], []
    for cls, rtt, _, points in layout:
        p = pixels_of(points)
        if cls == "Water":
            canvas.fill(p, "water")
            canvas.stroke(p, 2, "bank")
        elif cls == "Trees":
            canvas.fill(p, "park")
            canvas.stroke(p, 2, "park edge")
        elif cls == "River":
            rivers.append(p)
        elif cls == "Railroad":
            rails.append(p)
        elif cls == "Road":
            roads.append((rtt, p))
    for width, colour in ((RIVER_WIDTH + 4, "bank"), (RIVER_WIDTH, "water")):
        for p in rivers:  # the banks of every piece first, so that the pieces join
            canvas.stroke(p, width, colour)
    for p in rails:
        canvas.stroke(p, 5, "rail")
        canvas.stroke(p, 1.6, "sleeper", dash=10)
    for rtt, p in roads:  # casings first, so that crossings merge
        canvas.stroke(p, ROAD_STYLES[rtt][1], "casing")
    for style in reversed(ROAD_STYLES):  # then the fills, the wider classes on top
        for rtt, p in roads:
            if rtt == style:
                canvas.stroke(p, ROAD_STYLES[rtt][0], rtt)

    streets = [(a, b) for rtt, p in roads if rtt != "Primary Route" for a, b in zip(p, p[1:])]
    buildings = []
    seed = 12345
    for gy in range(20, HEIGHT - 20, 22):
        for gx in range(20, WIDTH - 20, 24):
            seed = (seed * 1103515245 + 12345) % 2 ** 31  # a fixed sequence of jitters
            w, h = 10 + seed % 9, 9 + (seed >> 8) % 7
            x0, y0 = gx + (seed >> 12) % 5, gy + (seed >> 16) % 5
            if distance_to(streets, x0 + w / 2, y0 + h / 2) > 40:
                continue
            if not canvas.all_land(x0 - 3, y0 - 3, x0 + w + 3, y0 + h + 3):
                continue
            ring = [(x0, y0), (x0 + w, y0), (x0 + w, y0 + h), (x0, y0 + h), (x0, y0)]
            p = pixels_of(ring)
            canvas.fill(p, "building")
            canvas.stroke(p, 1.2, "building edge")
            buildings.append(ring)
    return canvas, buildings


def distance_to(segments, x, y):
    best = math.inf
    for (ax, ay), (bx, by) in segments:
        dx, dy = bx - ax, by - ay
        t = min(1.0, max(0.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        best = min(best, math.hypot(ax + t * dx - x, ay + t * dy - y))
    return best


def rle8_rows(canvas):
    """BI_RLE8 pixel data, bottom row first: runs of one index, an end of line after each row
    and an end of bitmap after the last."""
    out = bytearray()
    for y in range(canvas.height - 1, -1, -1):
        row = canvas.pixels[y * canvas.width:(y + 1) * canvas.width]
        x = 0
        while x < len(row):
            run = 1
            while x + run < len(row) and run < 255 and row[x + run] == row[x]:
                run += 1
            out += bytes((run, row[x]))
            x += run
        out += b"\x00\x00"
    out[-2:] = b"\x00\x01"
    return bytes(out)


def bmp_bytes(canvas):
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE.values())
    data = rle8_rows(canvas)
    offset = 14 + 40 + len(colours)
    info = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 8, 1, len(data),
                       2835, 2835, len(PALETTE), 0)
    return struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + info + colours + data


# ---------------------------------------------------------------------------------------------
# The shapefile set: every record a PolyLine (type 3), X longitude and Y latitude.

FIELDS = [("F_CODE", 5), ("F_CODE_DES", 30), ("NAME", 30), ("RTT_DESCRI", 30)]
F_CODES = {"Water": "BH080", "Trees": "EC030", "River": "BH140", "Railroad": "AN010",
           "Road": "AP030", "Building": "AL015"}


def polyline_record(points):
    xs = [lon for lat, lon in points]
    ys = [lat for lat, lon in points]
    return (struct.pack("<i4d2ii", 3, min(xs), min(ys), max(xs), max(ys), 1, len(points), 0) +
            b"".join(struct.pack("<2d", lon, lat) for lat, lon in points))


def file_header(code_length_words, box):
    return (struct.pack(">7i", 9994, 0, 0, 0, 0, 0, code_length_words) +
            struct.pack("<2i8d", 1000, 3, *box, 0, 0, 0, 0))


def shapefile_bytes(records):
    """(.shp, .shx) of the records, each a list of (latitude, longitude)."""
    contents = [polyline_record(points) for points in records]
    every = [p for points in records for p in points]
    box = (min(lon for _, lon in every), min(lat for lat, _ in every),
           max(lon for _, lon in every), max(lat for lat, _ in every))
    shp, shx = bytearray(), bytearray()
    offset = 50  # 16-bit words: after the 100-byte header
    for number, content in enumerate(contents, 1):
        words = len(content) // 2
        shp += struct.pack(">2i", number, words) + content
        shx += struct.pack(">2i", offset, words)
        offset += 4 + words
    return (file_header(50 + len(shp) // 2, box) + shp,
            file_header(50 + len(shx) // 2, box) + shx)


def dbf_bytes(rows):
    header_length = 32 + 32 * len(FIELDS) + 1
    record_length = 1 + sum(length for _, length in FIELDS)
    out = bytearray(struct.pack("<B3BIHH20x", 0x03, 124, 3, 15, len(rows), header_length,
                                record_length))
    for name, length in FIELDS:
        out += struct.pack("<11sc4xBB14x", name.encode("ascii"), b"C", length, 0)
    out += b"\x0d"
    for row in rows:
        out += b" " + b"".join(value.encode("ascii").ljust(length)[:length]
                               for value, (_, length) in zip(row, FIELDS))
    return bytes(out + b"\x1a")


# ---------------------------------------------------------------------------------------------
# The track.

SECONDS = 330
START = (6, 30, 0)  # UTC, noon in Chennai
DATE = "150324"  # ddmmyy
RAMP = 20.0  # seconds to reach and to leave the cruising speed
EARTH_RADIUS = 6371000.0
KNOT = 1852.0 / 3600.0  # metres per second


def sentence(body):
    value = 0
    for ch in body.encode("ascii"):
        value ^= ch
    return f"${body}*{value:02X}\r\n"


def metres(a, b):
    """Distance and initial course (degrees true) from a to b, on a sphere."""
    lat1, lon1, lat2, lon2 = map(math.radians, (*a, *b))
    dlat, dlon = lat2 - lat1, lon2 - lon1
    h = math.sin(dlat / 2) ** 2 + math.cos(lat1) * math.cos(lat2) * math.sin(dlon / 2) ** 2
    distance = 2 * EARTH_RADIUS * math.asin(math.sqrt(h))
    y = math.sin(dlon) * math.cos(lat2)
    x = math.cos(lat1) * math.sin(lat2) - math.sin(lat1) * math.cos(lat2) * math.cos(dlon)
    return distance, math.degrees(math.atan2(y, x)) % 360.0


def travelled(t):
    """Distance profile, 0 at the start and 1 at the end: speed up, cruise, slow down."""
    def area(u):  # integral of the trapezoid speed profile from 0 to u
        u = min(max(u, 0.0), SECONDS)
        up = min(u, RAMP)
        total = up * up / (2 * RAMP) + max(0.0, min(u, SECONDS - RAMP) - RAMP)
        if u > SECONDS - RAMP:
            d = u - (SECONDS - RAMP)
            total += d - d * d / (2 * RAMP)
        return total
    return area(t) / area(SECONDS)


def position(fraction, legs, length):
    """Point and course at a fraction of the route's length."""
    along = fraction * length
    for (a, b), (distance, course) in legs:
        if along <= distance or (a, b) == legs[-1][0]:
            f = min(along / distance, 1.0)
            return (a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f), course
        along -= distance
    raise AssertionError("unreachable")


def angle(value, degree_digits, hemispheres):
    """ddmm.mmmm / dddmm.mmmm and hemisphere, rounded to a ten-thousandth of a minute."""
    tenths = round(abs(value) * 60 * 10000)
    degrees, rest = divmod(tenths, 60 * 10000)
    minutes, fraction = divmod(rest, 10000)
    text = f"{degrees:0{degree_digits}d}{minutes:02d}.{fraction:04d}"
    return text, hemispheres[0] if value >= 0 else hemispheres[1]


def track_bytes():
    route = [to_geo(x, y) for x, y in ROUTE]
    legs = [((a, b), metres(a, b)) for a, b in zip(route, route[1:])]
    length = sum(distance for _, (distance, _) in legs)
    lines = []
    for t in range(SECONDS + 1):
        (lat, lon), course = position(travelled(t), legs, length)
        speed = (travelled(t + 0.5) - travelled(t - 0.5)) * length if 0 < t < SECONDS else 0.0
        h, m, s = START
        clock = h * 3600 + m * 60 + s + t
        time = f"{clock // 3600:02d}{clock // 60 % 60:02d}{clock % 60:02d}.000"
        lat_text, ns = angle(lat, 2, "NS")
        lon_text, ew = angle(lon, 3, "EW")
        satellites = 8 + (t // 37) % 3  # slow, deterministic changes of the sky
        hdop = 0.9 + 0.1 * ((t // 23) % 3)
        altitude = 12.0 + 4.0 * math.sin(t / 40.0)
        lines.append(sentence(
            f"GPGGA,{time},{lat_text},{ns},{lon_text},{ew},1,{satellites:02d},{hdop:.1f},"
            f"{altitude:.1f},M,-86.3,M,,"))
        lines.append(sentence(
            f"GPRMC,{time},A,{lat_text},{ns},{lon_text},{ew},{speed / KNOT:.1f},{course:.1f},"
            f"{DATE},,,A"))
    return "".join(lines).encode("ascii")


# ---------------------------------------------------------------------------------------------

def main():
    here = pathlib.Path(__file__).resolve().parent
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else here.parent / "data/demo"
    out.mkdir(parents=True, exist_ok=True)

    layout = features()
    canvas, buildings = draw_map(layout)
    rows = [(F_CODES[cls], cls, name, rtt) for cls, rtt, name, _ in layout]
    shapes = [[to_geo(x, y) for x, y in points] for _, _, _, points in layout]
    # Buildings first, so that the streets and their names draw over them.
    rows = [(F_CODES["Building"], "Building", "", "")] * len(buildings) + rows
    shapes = [[to_geo(x, y) for x, y in ring] for ring in buildings] + shapes
    shp, shx = shapefile_bytes(shapes)

    (out / "home.bmp").write_bytes(bmp_bytes(canvas))
    (out / "home.ndx").write_bytes(
        f"{X1},{Y1},{LON1},{LAT1},{X2},{Y2},{LON2},{LAT2}\r\n".encode("ascii"))
    (out / "home.shp").write_bytes(shp)
    (out / "home.shx").write_bytes(shx)
    (out / "home.dbf").write_bytes(dbf_bytes(rows))
    (out / "track.nmea").write_bytes(track_bytes())


if __name__ == "__main__":
    main()
