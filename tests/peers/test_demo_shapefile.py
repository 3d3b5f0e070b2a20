"""The bundled demo's shapefile set as GDAL's ogrinfo and shapelib's shpdump and dbfdump read it.

The three readers must agree with each other and with the set's own headers on the records;
the attribute fields the program looks for must be there, with class words it knows; the set
must cover the map image's area; the demo drive must run along its roads. And the committed
files must be what tools/make_demo_data.py writes now.

Usage: test_demo_shapefile.py [PATH-OF-vela5-script]   (the program is not needed)
"""

import filecmp
import math
import os
import re
import struct
import subprocess
import sys
import tempfile

from gpsbabel_track import fail, require_tool

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DEMO = os.path.join(TOP, "data", "demo")
SHP = os.path.join(DEMO, "home.shp")

FIELDS = ["F_CODE_DES", "NAME", "RTT_DESCRI"]  # the fields the program recognises
CLASS_WORDS = ["Buil", "River", "Water", "Trees", "Road", "Rail"]  # of its layer classes
ROAD_CLASSES = ["Primary Route", "Secondary Route", "Local Road"]
LABEL_LENGTH = 12  # characters of a name that the program draws
BLANKING_WORDS = ["UNK ", "unk ", "UNKNOWN", "unknown"]  # names holding these draw no label
METRES_PER_DEGREE = 111320.0


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def ogr_features():
    """Each feature's fields and line vertices (longitude, latitude), as ogrinfo lists them."""
    features = []
    for block in run("ogrinfo", "-ro", "-al", "-q", SHP).split("OGRFeature(")[1:]:
        fields = dict(re.findall(r"^\s+(\w+) \(String\) = (.*)$", block, re.M))
        line = re.search(r"LINESTRING \((.*)\)", block)
        vertices = [tuple(map(float, p.split())) for p in line.group(1).split(",")] if line else []
        # Blank text fields are null to GDAL, as to shapelib.
        features.append(({f: "" if fields.get(f) == "(null)" else fields.get(f, "")
                          for f in FIELDS}, vertices))
    return features


def dbfdump_records():
    """Each record's recognised fields, cut from dbfdump's columns by its header line."""
    lines = run("dbfdump", os.path.join(DEMO, "home.dbf")).splitlines()
    header = lines[0]
    starts = [m.start() for m in re.finditer(r"\S+", header)] + [None]
    names = header.split()
    records = []
    for line in lines[1:]:
        row = {n: line[a:b].strip() for n, a, b in zip(names, starts, starts[1:])}
        records.append({f: "" if row.get(f) == "(NULL)" else row.get(f) for f in FIELDS})
    return names, records


def header_counts():
    """Records by the .shx length and by the .dbf header."""
    with open(os.path.join(DEMO, "home.shx"), "rb") as shx:
        words = struct.unpack(">i", shx.read(28)[24:28])[0]
    with open(os.path.join(DEMO, "home.dbf"), "rb") as dbf:
        dbf_count = struct.unpack("<I", dbf.read(8)[4:8])[0]
    return (words - 50) * 2 // 8, dbf_count


def image_area():
    """(west, south, east, north) of home.bmp under home.ndx, in degrees."""
    with open(os.path.join(DEMO, "home.bmp"), "rb") as bmp:
        width, height = struct.unpack("<ii", bmp.read(26)[18:26])
    with open(os.path.join(DEMO, "home.ndx"), encoding="ascii") as ndx:
        x1, y1, lon1, lat1, x2, y2, lon2, lat2 = map(float, ndx.read().split(","))
    lon = lambda x: lon1 + (x - x1) * (lon2 - lon1) / (x2 - x1)  # noqa: E731
    lat = lambda y: lat1 + (y - y1) * (lat2 - lat1) / (y2 - y1)  # noqa: E731
    return lon(0), lat(abs(height)), lon(width), lat(0)


def track_fixes():
    fixes = []
    with open(os.path.join(DEMO, "track.nmea"), encoding="ascii") as track:
        for line in track:
            f = line.split(",")
            if f[0] == "$GPGGA":
                fixes.append((int(f[4][:3]) + float(f[4][3:]) / 60,
                               int(f[2][:2]) + float(f[2][2:]) / 60))
    return fixes


def metres_to_line(point, vertices):
    """Distance from a (longitude, latitude) point to a line, on a local flat projection."""
    scale = math.cos(math.radians(point[1]))
    px, py = point[0] * scale, point[1]
    best = math.inf
    for (ax, ay), (bx, by) in zip(vertices, vertices[1:]):
        ax, bx = ax * scale, bx * scale
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
        best = min(best, math.hypot(ax + t * dx - px, ay + t * dy - py))
    return best * METRES_PER_DEGREE


def check_made_files(problems):
    with tempfile.TemporaryDirectory(prefix="peer-demo-") as work:
        subprocess.run([sys.executable, os.path.join(TOP, "tools", "make_demo_data.py"), work],
                       check=True)
        for name in sorted(os.listdir(work)):
            if not filecmp.cmp(os.path.join(work, name), os.path.join(DEMO, name), shallow=False):
                problems.append("data/demo/%s differs from what tools/make_demo_data.py writes"
                                % name)


def main():
    for tool, package in (("ogrinfo", "gdal-bin"), ("shpdump", "shapelib"),
                          ("dbfdump", "shapelib")):
        require_tool(tool, package)
    problems = []
    check_made_files(problems)

    summary = run("ogrinfo", "-ro", "-so", SHP, "home")
    count = int(re.search(r"Feature Count: (\d+)", summary).group(1))
    if "Geometry: Line String" not in summary:
        problems.append("ogrinfo does not see a set of lines:\n" + summary)
    for field in FIELDS:
        if not re.search(r"^%s: String \(\d+\.0\)$" % field, summary, re.M):
            problems.append("ogrinfo lists no text field %s:\n%s" % (field, summary))
    west, south, east, north = map(float, re.search(
        r"Extent: \(([-\d.]+), ([-\d.]+)\) - \(([-\d.]+), ([-\d.]+)\)", summary).groups())
    area = image_area()
    if not (area[0] - 1e-6 <= west < east <= area[2] + 1e-6 and
            area[1] - 1e-6 <= south < north <= area[3] + 1e-6):
        problems.append("extent %r lies outside the map image's area %r"
                        % ((west, south, east, north), area))

    dump = run("shpdump", SHP)
    shapes = re.search(r"Shapefile Type: (\w+)\s+# of Shapes: (\d+)", dump)
    shape_lines = re.findall(r"^Shape:\d+ \((\w+)\)\s+nVertices=\d+, nParts=(\d+)", dump, re.M)
    if shapes.group(1) != "Arc" or any(kind != "Arc" or parts != "1"
                                       for kind, parts in shape_lines):
        problems.append("shpdump finds other shapes than one-part arcs")

    names, records = dbfdump_records()
    if not set(FIELDS) <= set(names):
        problems.append("dbfdump lists the fields %r" % names)

    features = ogr_features()
    counts = {"ogrinfo": count, "ogrinfo features": len(features),
              "shpdump": int(shapes.group(2)), "shpdump shapes": len(shape_lines),
              "dbfdump": len(records)}
    counts["shx length"], counts["dbf header"] = header_counts()
    if len(set(counts.values())) != 1:
        problems.append("the readers count different records: %r" % counts)
    if [fields for fields, _ in features] != records:
        problems.append("ogrinfo and dbfdump read different attributes")

    classes = [fields["F_CODE_DES"] for fields, _ in features]
    for word in CLASS_WORDS:
        if not any(word in c for c in classes):
            problems.append("no feature of the class word %r" % word)
    unknown = sorted({c for c in classes if not any(word in c for word in CLASS_WORDS)})
    if unknown:
        problems.append("classes the program does not know: %r" % unknown)
    roads = [(fields, vertices) for fields, vertices in features if fields["F_CODE_DES"] == "Road"]
    for road_class in ROAD_CLASSES:
        if not any(fields["RTT_DESCRI"] == road_class and fields["NAME"] for fields, _ in roads):
            problems.append("no named road of the class %r" % road_class)
    names = {fields["NAME"] for fields, _ in features}
    long_names = sorted(n for n in names if len(n) > LABEL_LENGTH)
    if long_names:
        problems.append("names the program would cut: %r" % long_names)
    blanked = sorted(n for n in names if any(word in n for word in BLANKING_WORDS))
    if blanked:
        problems.append("names the program would not draw: %r" % blanked)

    fixes = track_fixes()
    off_road = [fix for fix in fixes
                if min(metres_to_line(fix, vertices) for _, vertices in roads) > 2.0]
    if not fixes or off_road:
        problems.append("%d of %d fixes of the track lie more than 2 m off the roads, first %r"
                        % (len(off_road), len(fixes), off_road[:1]))

    if problems:
        fail("\n".join(problems))
    print("ok: %d records read alike by ogrinfo, shpdump and dbfdump; %d fixes on the roads"
          % (count, len(fixes)))


if __name__ == "__main__":
    main()
