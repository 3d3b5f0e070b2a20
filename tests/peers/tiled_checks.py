"""What the tiled-map peer tests share: a raster whose every pixel has its own colour, the
colours GDAL gives around a position, the screen's pixel beside its centre, and the runs that
open a map at each level and check the screen under each fix against GDAL."""

import os
import subprocess

from gpsbabel_track import require_tool
from test_gis_maps import GO, LOAD, SCREEN, SET_COM1, gga, run

LEVEL_OUT = 40433
# The screen pixel checked: off the cursor, which covers the centre.
OFFSET = (5, 4)


def require_tools(*gdal_tools):
    for tool in gdal_tools:
        require_tool(tool, "gdal-bin")
    require_tool("convert", "imagemagick")


def make_raster(work, width, height):
    """raster.raw and its ENVI header: each pixel's red and green are the low bits of its
    column and row, its blue their high bits."""
    data = bytearray()
    for y in range(height):
        for x in range(width):
            data += bytes((x & 255, y & 255, (x >> 8) << 4 | (y >> 8)))
    with open(os.path.join(work, "raster.raw"), "wb") as f:
        f.write(data)
    with open(os.path.join(work, "raster.hdr"), "w", encoding="ascii") as f:
        f.write("ENVI\nsamples = %d\nlines = %d\nbands = 3\nheader offset = 0\n"
                "file type = ENVI Standard\ndata type = 1\ninterleave = bip\nbyte order = 0\n"
                % (width, height))


def georeference(work, name, system, corners, *options):
    """The raster as the GeoTIFF `name` in `system`, its corners (left, top, right, bottom)."""
    run("gdal_translate", "-q", *options, "-a_srs", system, "-a_ullr", *map(repr, corners),
        "raster.raw", name, cwd=work)


def gdal_values(work, source, latitude, longitude, overview):
    """The colours GDAL gives for the pixel it names for the position, shifted by OFFSET, and
    for the pixels around that one, at the overview (gdallocationinfo takes and gives pixels
    of the full raster, of which an overview pixel spans 2^overview)."""
    options = ["-overview", str(overview)] if overview else []
    report = run("gdallocationinfo", "-wgs84", *options, source, repr(longitude),
                 repr(latitude), cwd=work)
    line = next(l for l in report.splitlines() if "Location:" in l)
    column, row = (int(v) for v in line.split("(")[1].rstrip(")").replace("P", "").split("L")[0]
                   .split(","))
    step = 2 ** overview
    points = "".join("%d %d\n" % (column + (OFFSET[0] + dx) * step, row + (OFFSET[1] + dy) * step)
                     for dy in (-1, 0, 1) for dx in (-1, 0, 1))
    values = subprocess.run(["gdallocationinfo", "-valonly", *options, source], input=points,
                            check=True, capture_output=True, text=True, cwd=work).stdout.split()
    bands = len(values) // 9  # three, or four with alpha
    return {tuple(int(v) for v in values[i:i + 3]) for i in range(0, len(values), bands)}


def screen_pixel(work, png):
    raw = subprocess.run(["convert", os.path.join(work, png), "-depth", "8", "rgb:-"],
                         check=True, capture_output=True).stdout
    x, y = SCREEN[0] // 2 + OFFSET[0], SCREEN[1] // 2 + OFFSET[1]
    i = (y * SCREEN[0] + x) * 3
    return tuple(raw[i:i + 3])


def check_places(program, work, source, degrees, levels, problems, reference=None):
    """One run for each level and place: the map opened, Level - as often as needed, then the
    receiver's fix at the place (degrees as a sentence carries them). The screen is checked
    against GDAL's reading of `reference` (the source itself by default)."""
    for overview in range(levels):
        for n, (latitude, longitude) in enumerate(degrees):
            name = "shot_%s_%d_%d.png" % (source.replace("/", "_"), overview, n)
            lines = (["answer ok", "command %d" % LOAD, "file " + source, "dump mapLoaded"] +
                     ["command %d" % LEVEL_OUT] * overview +
                     ["port 1 bytes \"%s\" repeat" % gga(latitude, longitude),
                      "command %d" % SET_COM1, "command %d" % GO, "answer ok", "run 3",
                      "screenshot " + name])
            fields, boxes = program.script(lines)
            where = "%s overview %d at %.7f %.7f" % (source, overview, latitude, longitude)
            if fields.get("mapLoaded") != "1" or boxes[1:] != [("Message", "Starting GPS")]:
                problems.append("%s: mapLoaded %s, boxes %r" % (where, fields.get("mapLoaded"),
                                                                boxes))
                continue
            shown = screen_pixel(work, name)
            wanted = gdal_values(work, reference or source, latitude, longitude, overview)
            if shown not in wanted:
                problems.append("%s: the screen shows %r, GDAL %r" % (where, shown,
                                                                      sorted(wanted)))
