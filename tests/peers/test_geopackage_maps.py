"""GeoPackage tile pyramids made by GDAL, read by the program and checked against GDAL.

A raster whose every pixel has its own colour (1024 x 1024) is written in UTM zone 33 N and in
EPSG:4326; gdal_translate -of GPKG makes a GeoPackage of each in its own system (the default
custom tiling, 256-pixel PNG tiles) and gdaladdo adds two coarser levels. The UTM raster is
also tiled on the GoogleMapsCompatible scheme. A receiver then sends fixes beside and across
tile edges, at each level in turn (Level -), and the screen's pixel beside its centre must be
one of the pixels around the one `gdallocationinfo -wgs84` names for the fix.

Usage: test_geopackage_maps.py PATH-OF-vela5-script
"""

import os
import subprocess
import sys
import tempfile

from gpsbabel_track import fail, require_tool
from test_gis_maps import Program, gga, run, sentence_degrees
from test_tiled_maps import OFFSET, screen_pixel

LOAD, SET_COM1, GO, LEVEL_OUT = 40006, 40017, 40042, 40433
SIDE = 1024
# Each raster's system, its top-left corner and its pixel size.
RASTERS = {
    "utm": ("EPSG:32633", 500000.0, 5150000.0, 10.0),
    "degrees": ("EPSG:4326", 15.0, 46.5, 0.0001),
}
# Where the fixes fall, in pixels of the raster: beside and across tile edges.
PLACES = [(255.6, 300.3), (256.4, 511.7), (512.2, 255.8), (700.9, 768.2), (511.5, 512.5)]


def make_raster(work, name):
    data = bytearray()
    for y in range(SIDE):
        for x in range(SIDE):
            data += bytes((x & 255, y & 255, (x >> 8) << 4 | (y >> 8)))
    with open(os.path.join(work, "raster.raw"), "wb") as f:
        f.write(data)
    with open(os.path.join(work, "raster.hdr"), "w", encoding="ascii") as f:
        f.write("ENVI\nsamples = %d\nlines = %d\nbands = 3\nheader offset = 0\n"
                "file type = ENVI Standard\ndata type = 1\ninterleave = bip\nbyte order = 0\n"
                % (SIDE, SIDE))
    system, left, top, pixel = RASTERS[name]
    run("gdal_translate", "-q", "-of", "GTiff", "-a_srs", system, "-a_ullr", repr(left),
        repr(top), repr(left + SIDE * pixel), repr(top - SIDE * pixel), "raster.raw",
        name + ".tif", cwd=work)


def make_geopackages(work):
    made = []
    for name in RASTERS:
        make_raster(work, name)
        run("gdal_translate", "-q", "-of", "GPKG", "-co", "TILE_FORMAT=PNG", name + ".tif",
            name + ".gpkg", cwd=work)
        made.append(name + ".gpkg")
    run("gdal_translate", "-q", "-of", "GPKG", "-co", "TILE_FORMAT=PNG", "-co",
        "TILING_SCHEME=GoogleMapsCompatible", "-co", "RESAMPLING=NEAREST", "utm.tif",
        "mercator.gpkg", cwd=work)
    made.append("mercator.gpkg")
    for gpkg in made:
        run("gdaladdo", "-q", "-r", "nearest", gpkg, "2", "4", cwd=work)
    return made


def place_degrees(work, x, y):
    """The position of a pixel of the UTM raster, as a sentence carries it."""
    _, left, top, pixel = RASTERS["utm"]
    report = subprocess.run(["gdaltransform", "-s_srs", "EPSG:32633", "-t_srs", "EPSG:4326",
                             "-output_xy"], input="%r %r\n" % (left + x * pixel, top - y * pixel),
                            check=True, capture_output=True, text=True, cwd=work).stdout
    longitude, latitude = (float(v) for v in report.split()[:2])
    return sentence_degrees(latitude, longitude)


def degrees_place(x, y):
    _, left, top, pixel = RASTERS["degrees"]
    return sentence_degrees(top - y * pixel, left + x * pixel)


def gdal_values(work, gpkg, latitude, longitude, overview):
    """The colours GDAL gives around the pixel it names for the position, shifted by OFFSET,
    at the overview (gdallocationinfo takes and gives pixels of the base raster, of which an
    overview pixel spans 2^overview)."""
    options = ["-overview", str(overview)] if overview else []
    report = run("gdallocationinfo", "-wgs84", *options, gpkg, repr(longitude), repr(latitude),
                 cwd=work)
    line = next(l for l in report.splitlines() if "Location:" in l)
    column, row = (int(v) for v in line.split("(")[1].rstrip(")").replace("P", "").split("L")[0]
                   .split(","))
    step = 2 ** overview
    points = "".join("%d %d\n" % (column + (OFFSET[0] + dx) * step, row + (OFFSET[1] + dy) * step)
                     for dy in (-1, 0, 1) for dx in (-1, 0, 1))
    values = subprocess.run(["gdallocationinfo", "-valonly", *options, gpkg], input=points,
                            check=True, capture_output=True, text=True, cwd=work).stdout.split()
    bands = len(values) // 9  # three, or four with alpha
    return {tuple(int(v) for v in values[i:i + 3]) for i in range(0, len(values), bands)}


def check_source(program, work, gpkg, places, problems):
    """One run for each level and place: the map opened, Level - as often as needed, then the
    receiver's fix."""
    for overview in (0, 1, 2):
        for n, (latitude, longitude) in enumerate(places):
            name = "shot_%s_%d_%d.png" % (gpkg, overview, n)
            lines = (["answer ok", "command %d" % LOAD, "file " + gpkg, "dump mapLoaded"] +
                     ["command %d" % LEVEL_OUT] * overview +
                     ["port 1 bytes \"%s\" repeat" % gga(latitude, longitude),
                      "command %d" % SET_COM1, "command %d" % GO, "answer ok", "run 3",
                      "screenshot " + name])
            fields, boxes = program.script(lines)
            where = "%s overview %d at %.7f %.7f" % (gpkg, overview, latitude, longitude)
            if fields.get("mapLoaded") != "1" or boxes[1:] != [("Message", "Starting GPS")]:
                problems.append("%s: mapLoaded %s, boxes %r" % (where, fields.get("mapLoaded"),
                                                                boxes))
                continue
            shown = screen_pixel(work, name)
            wanted = gdal_values(work, gpkg, latitude, longitude, overview)
            if shown not in wanted:
                problems.append("%s: the screen shows %r, GDAL %r" % (where, shown,
                                                                      sorted(wanted)))


def main():
    if len(sys.argv) != 2:
        fail("usage: test_geopackage_maps.py PATH-OF-vela5-script")
    for tool in ("gdal_translate", "gdaladdo", "gdallocationinfo", "gdaltransform"):
        require_tool(tool, "gdal-bin")
    require_tool("convert", "imagemagick")
    with tempfile.TemporaryDirectory() as work:
        os.environ["XDG_STATE_HOME"] = os.path.join(work, "state")
        made = make_geopackages(work)
        utm = [place_degrees(work, x, y) for x, y in PLACES]
        degrees = [degrees_place(x, y) for x, y in PLACES]
        program = Program(sys.argv[1], work)
        problems = []
        for gpkg in made:
            check_source(program, work, gpkg, degrees if gpkg == "degrees.gpkg" else utm,
                         problems)
        if problems:
            fail("\n".join(problems))
    print("ok")


if __name__ == "__main__":
    main()
