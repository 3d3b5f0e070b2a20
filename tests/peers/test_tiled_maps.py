"""Tiled maps made by GDAL, read by the program and checked against GDAL.

A raster whose every pixel has its own colour is laid on the Web Mercator tile grid of level
14 (4 x 4 tiles); gdal_translate -of MBTiles makes an MBTiles file of it and gdaladdo adds
levels 13 and 12. The test writes the same tiles as a z/x/y folder (rows from the top, where
MBTiles counts them from the bottom) and as an MBTiles file whose tiles lie in `map` and
`images` tables, equal tiles stored once, with `tiles` a view joining them. A receiver then
sends fixes beside and across tile edges, at each level in turn (Level -), and the screen
around its centre must show the pixels that `gdallocationinfo -wgs84` names for the fix, to
within one pixel.

On GDAL's MBTiles file and on the folder the notebook and the NMEA window are used while the receiver moves the map
far off its tiles and back: the notebook's entries and its saved text and GPX name the fixes
of the moments it opened, the NMEA window's text their sentences, and the screen shows what
GDAL shows where the fix is once the windows close.

Usage: test_tiled_maps.py PATH-OF-vela5-script
"""

import math
import os
import re
import sqlite3
import subprocess
import sys
import tempfile
from xml.etree import ElementTree

from gpsbabel_track import fail, require_tool
from test_gis_maps import Program, gga, run, sentence_degrees

SCREEN = (240, 320)
LOAD, SET_COM1, GO, LEVEL_OUT = 40006, 40017, 40042, 40433
MANUAL_LOG, NMEA, LOG_SAVE = 40007, 40008, 1005
# Level 14 tiles 8650 to 8653 across and 5800 to 5803 down: the Alps near 10.1 E 46.4 N.
LEVEL, COLUMN, ROW, TILES = 14, 8650, 5800, 4
HALF_WORLD = 20037508.342789244
# Where the fixes fall, in pixels of the raster at level 14: beside and across tile edges.
PLACES = [(255.6, 300.3), (256.4, 511.7), (512.2, 255.8), (700.9, 768.2), (511.5, 512.5)]
# The screen pixel checked: off the cursor, which covers the centre.
OFFSET = (5, 4)


def make_tiles(work):
    size = TILES * 256
    data = bytearray()
    for y in range(size):
        for x in range(size):
            data += bytes((x & 255, y & 255, (x >> 8) << 4 | (y >> 8)))
    with open(os.path.join(work, "raster.raw"), "wb") as f:
        f.write(data)
    with open(os.path.join(work, "raster.hdr"), "w", encoding="ascii") as f:
        f.write("ENVI\nsamples = %d\nlines = %d\nbands = 3\nheader offset = 0\n"
                "file type = ENVI Standard\ndata type = 1\ninterleave = bip\nbyte order = 0\n"
                % (size, size))
    tile = 2 * HALF_WORLD / 2 ** LEVEL
    left, top = -HALF_WORLD + COLUMN * tile, HALF_WORLD - ROW * tile
    run("gdal_translate", "-q", "-of", "GTiff", "-a_srs", "EPSG:3857", "-a_ullr", str(left),
        str(top), str(left + TILES * tile), str(top - TILES * tile), "raster.raw", "raster.tif",
        cwd=work)
    run("gdal_translate", "-q", "-of", "MBTiles", "raster.tif", "map.mbtiles", cwd=work)
    run("gdaladdo", "-q", "-r", "nearest", "map.mbtiles", "2", "4", cwd=work)
    # The same tiles as a folder, rows from the top.
    db = sqlite3.connect(os.path.join(work, "map.mbtiles"))
    levels = set()
    for z, x, row, blob in db.execute("SELECT zoom_level, tile_column, tile_row, tile_data "
                                      "FROM tiles"):
        levels.add(z)
        folder = os.path.join(work, "folder", str(z), str(x))
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "%d.png" % (2 ** z - 1 - row)), "wb") as f:
            f.write(blob)
    db.close()
    write_map_and_images(work)
    if levels != {LEVEL, LEVEL - 1, LEVEL - 2}:
        fail("GDAL made levels %r" % sorted(levels))
    with open(os.path.join(work, "folder", "metadata.json"), "w", encoding="ascii") as f:
        f.write("{}\n")


def write_map_and_images(work):
    """map.mbtiles again with its tiles in `map` and `images` tables, each image once."""
    path = os.path.join(work, "map-images.mbtiles")
    db = sqlite3.connect(path)
    db.execute("ATTACH DATABASE ? AS gdal", (os.path.join(work, "map.mbtiles"),))
    db.executescript("""
        CREATE TABLE metadata AS SELECT * FROM gdal.metadata;
        CREATE TABLE map (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER,
                          tile_id TEXT);
        CREATE TABLE images (tile_data BLOB, tile_id TEXT);
        INSERT INTO images SELECT tile_data, hex(tile_data) FROM gdal.tiles GROUP BY tile_data;
        INSERT INTO map SELECT zoom_level, tile_column, tile_row, hex(tile_data) FROM gdal.tiles;
        CREATE UNIQUE INDEX map_index ON map (zoom_level, tile_column, tile_row);
        CREATE UNIQUE INDEX images_id ON images (tile_id);
        CREATE VIEW tiles AS SELECT zoom_level, tile_column, tile_row, tile_data FROM map
            JOIN images ON images.tile_id = map.tile_id;
    """)
    db.commit()
    db.close()


def place_degrees(x, y):
    """The position of a raster pixel (in level 14's pixels), as a sentence carries it."""
    world = 256 * 2 ** LEVEL
    gx, gy = COLUMN * 256 + x, ROW * 256 + y
    longitude = gx / world * 360 - 180
    latitude = math.degrees(math.atan(math.sinh(math.pi * (1 - 2 * gy / world))))
    return sentence_degrees(latitude, longitude)


def gdal_values(work, latitude, longitude, overview):
    """The colours GDAL gives for the pixel it names for the position, shifted by OFFSET, and
    for the pixels around that one, at the overview (gdallocationinfo takes and gives pixels
    of the base raster, of which an overview pixel spans 2^overview)."""
    options = ["-overview", str(overview)] if overview else []
    report = run("gdallocationinfo", "-wgs84", *options, "map.mbtiles", repr(longitude),
                 repr(latitude), cwd=work)
    line = next(l for l in report.splitlines() if "Location:" in l)
    column, row = (int(v) for v in line.split("(")[1].rstrip(")").replace("P", "").split("L")[0]
                   .split(","))
    step = 2 ** overview
    points = "".join("%d %d\n" % (column + (OFFSET[0] + dx) * step, row + (OFFSET[1] + dy) * step)
                     for dy in (-1, 0, 1) for dx in (-1, 0, 1))
    values = subprocess.run(["gdallocationinfo", "-valonly", *options, "map.mbtiles"],
                            input=points, check=True, capture_output=True, text=True,
                            cwd=work).stdout.split()
    return {tuple(int(v) for v in values[i:i + 3]) for i in range(0, len(values), 4)}


def screen_pixel(work, png):
    raw = subprocess.run(["convert", os.path.join(work, png), "-depth", "8", "rgb:-"],
                         check=True, capture_output=True).stdout
    x, y = SCREEN[0] // 2 + OFFSET[0], SCREEN[1] // 2 + OFFSET[1]
    i = (y * SCREEN[0] + x) * 3
    return tuple(raw[i:i + 3])


def check_source(program, work, source, problems):
    """One run for each level and place: the map opened, Level - as often as needed, then the
    receiver's fix."""
    for overview in (0, 1, 2):
        for n, (x, y) in enumerate(PLACES):
            latitude, longitude = place_degrees(x, y)
            name = "shot_%d_%d.png" % (overview, n)
            lines = (["answer ok", "command %d" % LOAD, "file " + source, "dump mapLoaded"] +
                     ["command %d" % LEVEL_OUT] * overview +
                     ["port 1 bytes \"%s\" repeat" % gga(latitude, longitude),
                      "command %d" % SET_COM1, "command %d" % GO, "answer ok", "run 3",
                      "screenshot " + name])
            fields, boxes = program.script(lines)
            where = "%s level %d at %.7f %.7f" % (source, LEVEL - overview, latitude, longitude)
            if fields.get("mapLoaded") != "1" or boxes[1:] != [("Message", "Starting GPS")]:
                problems.append("%s: mapLoaded %s, boxes %r" % (where, fields.get("mapLoaded"),
                                                                boxes))
                continue
            shown = screen_pixel(work, name)
            wanted = gdal_values(work, latitude, longitude, overview)
            if shown not in wanted:
                problems.append("%s: the screen shows %r, GDAL %r" % (where, shown,
                                                                      sorted(wanted)))


# The fixes of the notebook's run: on the tiles, 40 tiles east of them (white, the map's window
# moves), and back on the tiles.
NOTEBOOK_PLACES = [(300.3, 400.6), (300.3 + 40 * 256, 400.6), (700.9, 768.2)]
ENTRY = re.compile(r"(\d+)\) 12h00m00s, (\d+)deg([\d.]+)min ([NS]), (\d+)deg([\d.]+)min ([EW]). ")


def entry_degrees(match):
    latitude = (int(match.group(2)) + float(match.group(3)) / 60) * (1 if match.group(4) == "N"
                                                                      else -1)
    longitude = (int(match.group(5)) + float(match.group(6)) / 60) * (1 if match.group(7) == "E"
                                                                       else -1)
    return latitude, longitude


def near(a, b):
    return abs(a[0] - b[0]) < 1e-5 and abs(a[1] - b[1]) < 1e-5


def check_notebook_and_nmea(program, work, source, problems):
    """One run: the notebook opened at the first fix and the NMEA window at the second, each
    kept open while the receiver moves on to the next fix; then the notebook at the third,
    saved as text and as GPX."""
    fixes = [place_degrees(x, y) for x, y in NOTEBOOK_PLACES]
    # Forty sentences a fix: each poll reads 200 bytes of them. Ten seconds on the virtual
    # clock bring in all that is left, which the next poll's purge drops.
    feeds = [gga(*fix) * 40 for fix in fixes]
    lines = (["answer ok", "command %d" % LOAD, "file " + source,
              "port 1 bytes \"%s\"" % feeds[0], "command %d" % SET_COM1, "command %d" % GO,
              "answer ok", "run 3",
              "command %d" % MANUAL_LOG, "clock 10000", "feed 1 \"%s\"" % feeds[1], "run 3",
              "dialog press ok", "screenshot notebook_1.png",
              "command %d" % NMEA, "clock 10000", "feed 1 \"%s\"" % feeds[2], "run 3",
              "dialog press ok", "screenshot notebook_2.png",
              "command %d" % MANUAL_LOG, "dialog press %d" % LOG_SAVE, "file notes.txt",
              "dialog press %d" % LOG_SAVE, "file notes.gpx", "dialog press ok",
              "command %d" % NMEA, "dialog press ok",
              "dump mapLoaded manualLogText nmeaLogText"])
    for name in ("notes.txt", "notes.gpx"):
        if os.path.exists(os.path.join(work, name)):
            os.remove(os.path.join(work, name))
    fields, boxes = program.script(lines)
    where = "%s, the notebook and the NMEA window" % source
    if fields.get("mapLoaded") != "1" or boxes[1:] != [("Message", "Starting GPS")]:
        problems.append("%s: mapLoaded %s, boxes %r" % (where, fields.get("mapLoaded"), boxes))
        return
    notebook = fields.get("manualLogText", "")
    entries = list(ENTRY.finditer(notebook))
    wanted = [("1", fixes[0]), ("2", fixes[2])]
    if ("".join(m.group(0) for m in entries) != notebook or
            [m.group(1) for m in entries] != [n for n, _ in wanted] or
            not all(near(entry_degrees(m), fix) for m, (_, fix) in zip(entries, wanted))):
        problems.append("%s: the notebook holds %r, the fixes were %r and %r" %
                        (where, notebook, fixes[0], fixes[2]))
    with open(os.path.join(work, "notes.txt"), "rb") as f:
        if f.read().decode("latin-1") != notebook:
            problems.append("%s: notes.txt is not the notebook" % where)
    waypoints = ElementTree.parse(os.path.join(work, "notes.gpx")).getroot().findall(
        "{http://www.topografix.com/GPX/1/1}wpt")
    places = [(float(w.get("lat")), float(w.get("lon"))) for w in waypoints]
    if len(places) != 2 or not all(near(p, fix) for p, (_, fix) in zip(places, wanted)):
        problems.append("%s: notes.gpx has the waypoints %r" % (where, places))
    sentences = "".join(gga(*fix)[:-4] + " " for fix in fixes[1:])
    if fields.get("nmeaLogText") != sentences:
        problems.append("%s: the NMEA window holds %r, not %r" %
                        (where, fields.get("nmeaLogText"), sentences))
    # Off the tiles the map is white; back on them it shows their pixels.
    shown = screen_pixel(work, "notebook_1.png")
    if shown != (255, 255, 255):
        problems.append("%s: off the tiles the screen shows %r" % (where, shown))
    shown = screen_pixel(work, "notebook_2.png")
    wanted_pixels = gdal_values(work, fixes[2][0], fixes[2][1], 0)
    if shown not in wanted_pixels:
        problems.append("%s: back on the tiles the screen shows %r, GDAL %r" %
                        (where, shown, sorted(wanted_pixels)))


def main():
    if len(sys.argv) != 2:
        fail("usage: test_tiled_maps.py PATH-OF-vela5-script")
    for tool in ("gdal_translate", "gdaladdo", "gdallocationinfo"):
        require_tool(tool, "gdal-bin")
    require_tool("convert", "imagemagick")
    with tempfile.TemporaryDirectory() as work:
        # Thirty runs record thirty tracks of the same fix time: a state folder of this run's
        # own, so that runs of the test never add up.
        os.environ["XDG_STATE_HOME"] = os.path.join(work, "state")
        make_tiles(work)
        program = Program(sys.argv[1], work)
        problems = []
        for source in ("map.mbtiles", "folder/metadata.json", "map-images.mbtiles"):
            check_source(program, work, source, problems)
        for source in ("map.mbtiles", "folder/metadata.json"):
            check_notebook_and_nmea(program, work, source, problems)
        if problems:
            fail("\n".join(problems))
    print("ok")


if __name__ == "__main__":
    main()
