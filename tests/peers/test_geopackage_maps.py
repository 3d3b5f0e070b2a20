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

from gpsbabel_track import fail
from test_gis_maps import Program, run, sentence_degrees
from tiled_checks import check_places, georeference, make_raster, require_tools

SIDE = 1024
# Each raster's system, its top-left corner and its pixel size.
RASTERS = {
    "utm": ("EPSG:32633", 500000.0, 5150000.0, 10.0),
    "degrees": ("EPSG:4326", 15.0, 46.5, 0.0001),
}
# Where the fixes fall, in pixels of the raster: beside and across tile edges.
PLACES = [(255.6, 300.3), (256.4, 511.7), (512.2, 255.8), (700.9, 768.2), (511.5, 512.5)]


def make_geopackages(work):
    made = []
    make_raster(work, SIDE, SIDE)
    for name, (system, left, top, pixel) in RASTERS.items():
        georeference(work, name + ".tif", system,
                     (left, top, left + SIDE * pixel, top - SIDE * pixel), "-of", "GTiff")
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


def main():
    if len(sys.argv) != 2:
        fail("usage: test_geopackage_maps.py PATH-OF-vela5-script")
    require_tools("gdal_translate", "gdaladdo", "gdallocationinfo", "gdaltransform")
    with tempfile.TemporaryDirectory() as work:
        os.environ["XDG_STATE_HOME"] = os.path.join(work, "state")
        made = make_geopackages(work)
        utm = [place_degrees(work, x, y) for x, y in PLACES]
        degrees = [degrees_place(x, y) for x, y in PLACES]
        program = Program(sys.argv[1], work)
        problems = []
        for gpkg in made:
            check_places(program, work, gpkg, degrees if gpkg == "degrees.gpkg" else utm, 3,
                         problems)
        if problems:
            fail("\n".join(problems))
    print("ok")


if __name__ == "__main__":
    main()
