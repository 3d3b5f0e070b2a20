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
import sys
import tempfile
from xml.etree import ElementTree

from gpsbabel_track import fail
from test_gis_maps import GO, LOAD, SET_COM1, Program, gga, run, sentence_degrees
from tiled_checks import (check_places, gdal_values, georeference, make_raster, require_tools,
                          screen_pixel)

MANUAL_LOG, NMEA, LOG_SAVE = 40007, 40008, 1005
# Level 14 tiles 8650 to 8653 across and 5800 to 5803 down: the Alps near 10.1 E 46.4 N.
LEVEL, COLUMN, ROW, TILES = 14, 8650, 5800, 4
HALF_WORLD = 20037508.342789244
# Where the fixes fall, in pixels of the raster at level 14: beside and across tile edges.
PLACES = [(255.6, 300.3), (256.4, 511.7), (512.2, 255.8), (700.9, 768.2), (511.5, 512.5)]


def make_tiles(work):
    make_raster(work, TILES * 256, TILES * 256)
    tile = 2 * HALF_WORLD / 2 ** LEVEL
    left, top = -HALF_WORLD + COLUMN * tile, HALF_WORLD - ROW * tile
    georeference(work, "raster.tif", "EPSG:3857",
                 (left, top, left + TILES * tile, top - TILES * tile), "-of", "GTiff")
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
    wanted_pixels = gdal_values(work, "map.mbtiles", fixes[2][0], fixes[2][1], 0)
    if shown not in wanted_pixels:
        problems.append("%s: back on the tiles the screen shows %r, GDAL %r" %
                        (where, shown, sorted(wanted_pixels)))


def main():
    if len(sys.argv) != 2:
        fail("usage: test_tiled_maps.py PATH-OF-vela5-script")
    require_tools("gdal_translate", "gdaladdo", "gdallocationinfo")
    with tempfile.TemporaryDirectory() as work:
        # Thirty runs record thirty tracks of the same fix time: a state folder of this run's
        # own, so that runs of the test never add up.
        os.environ["XDG_STATE_HOME"] = os.path.join(work, "state")
        make_tiles(work)
        program = Program(sys.argv[1], work)
        problems = []
        degrees = [place_degrees(x, y) for x, y in PLACES]
        for source in ("map.mbtiles", "folder/metadata.json", "map-images.mbtiles"):
            check_places(program, work, source, degrees, 3, problems, "map.mbtiles")
        for source in ("map.mbtiles", "folder/metadata.json"):
            check_notebook_and_nmea(program, work, source, problems)
        if problems:
            fail("\n".join(problems))
    print("ok")


if __name__ == "__main__":
    main()
