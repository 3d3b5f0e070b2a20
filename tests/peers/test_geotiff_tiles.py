"""GeoTIFF tiled maps made by GDAL, read by the program and checked against GDAL.

A 1300 x 900 raster whose every pixel has its own colour becomes a cloud-optimised GeoTIFF
(gdal_translate -of COG: 512-pixel tiles, overviews of 650 x 450 and 325 x 225) in UTM 32N and
in EPSG:4326, and a striped GeoTIFF with overviews by gdaladdo. A receiver sends fixes beside
and across tile edges, at each level in turn (Level -), and the screen pixel beside its centre
must be one of the pixels that `gdallocationinfo -wgs84` names for the fix and its neighbours.

A 20000 x 20000 JPEG COG, made from the raster by gdal_translate -outsize in the test's scratch
folder, opens above the budget of a map image and follows a fix across it, each place checked
as above; its run's peak memory stays within the tiled map's bounds over a small image map's,
far from the 1.6 GB of the image decoded whole.

Usage: test_geotiff_tiles.py PATH-OF-vela5-script
"""

import os
import subprocess
import sys
import tempfile

from gpsbabel_track import fail
from test_gis_maps import GO, LOAD, SCREEN, SET_COM1, Program, gga, run, sentence_degrees
from tiled_checks import (check_places, gdal_values, georeference, make_raster, require_tools,
                          screen_pixel)

WIDTH, HEIGHT = 1300, 900
# Where the fixes fall, in pixels of the full image: beside and across the 512-pixel tiles'
# edges, and in the partial tiles of the right and bottom edges.
PLACES = [(300.3, 200.6), (511.6, 300.4), (512.4, 511.7), (1023.6, 512.4), (1200.5, 850.3)]
BIG = 20000
BIG_PLACES = [(2000.5, 3000.5), (9215.6, 10240.3), (10240.4, 10239.6), (17000.5, 18500.5)]
# A tiled map holds its window, a second one during a move, 64 kept blocks and a few decoded
# tiles: tens of megabytes whatever the image's size.
MOST_EXTRA_KIB = 96 * 1024


def make_maps(work):
    make_raster(work, WIDTH, HEIGHT)
    rgb = ["-colorinterp", "red,green,blue"]
    # UTM 32N, 10 m pixels, west of the central meridian: its grid north is not true north.
    georeference(work, "utm.tif", "EPSG:32632",
                 (420000, 5110000, 420000 + 10 * WIDTH, 5110000 - 10 * HEIGHT), *rgb)
    georeference(work, "degrees.tif", "EPSG:4326",
                 (10.0, 46.3, 10.0 + 0.0001 * WIDTH, 46.3 - 0.0001 * HEIGHT), *rgb)
    cog = ["-of", "COG", "-co", "RESAMPLING=NEAREST"]
    run("gdal_translate", "-q", *cog, "utm.tif", "utm_cog.tif", cwd=work)
    run("gdal_translate", "-q", *cog, "degrees.tif", "degrees_cog.tif", cwd=work)
    run("gdal_translate", "-q", "utm.tif", "striped.tif", cwd=work)
    run("gdaladdo", "-q", "-r", "nearest", "striped.tif", "2", "4", cwd=work)
    run("gdal_translate", "-q", *cog, "-co", "COMPRESS=JPEG", "-outsize", str(BIG), str(BIG),
        "-r", "nearest", "utm.tif", "big_cog.tif", cwd=work)
    for name in ("utm_cog.tif", "degrees_cog.tif", "striped.tif", "big_cog.tif"):
        info = run("gdalinfo", name, cwd=work)
        if "Overviews:" not in info:
            fail("GDAL made no overviews in %s:\n%s" % (name, info))


def places_degrees(work, source, places):
    """Each pixel position of the full image, in degrees as a sentence carries them."""
    points = "".join("%r %r\n" % place for place in places)
    out = subprocess.run(["gdaltransform", "-t_srs", "EPSG:4326", source], input=points,
                         check=True, capture_output=True, text=True, cwd=work).stdout
    degrees = []
    for line in out.splitlines():
        longitude, latitude = (float(v) for v in line.split()[:2])
        degrees.append(sentence_degrees(latitude, longitude))
    return degrees


def peak_kib(program, work, lines):
    """The peak resident memory of one run of the script, in KiB."""
    program.runs += 1
    path = os.path.join(work, "measured%d.script" % program.runs)
    with open(path, "w", encoding="ascii") as f:
        f.write("screen %d %d\n" % SCREEN + "\n".join(lines) + "\n")
    done = subprocess.run(["/usr/bin/time", "-f", "peak %M", program.script_program, path],
                          cwd=work, capture_output=True, text=True,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if done.returncode != 0:
        fail("%s failed (%d):\n%s\n%s" % (path, done.returncode, done.stdout, done.stderr))
    return int(done.stderr.strip().splitlines()[-1].split()[1]), done.stdout


def check_big_map(program, work, problems):
    """The large COG followed across, one place after another in one run, its peak memory
    against the same run on the small image map."""
    degrees = places_degrees(work, "big_cog.tif", BIG_PLACES)
    lines = ["answer ok", "command %d" % LOAD, "file big_cog.tif", "dump mapLoaded",
             "port 1 bytes \"%s\"" % gga(*degrees[0]), "command %d" % SET_COM1,
             "command %d" % GO, "answer ok", "run 3", "screenshot big_0.png"]
    for n, place in enumerate(degrees[1:], 1):
        lines += ["feed 1 \"%s\"" % gga(*place), "run 3", "screenshot big_%d.png" % n]
    peak, out = peak_kib(program, work, lines)
    if "mapLoaded=1" not in out:
        problems.append("big_cog.tif did not open:\n" + out)
        return
    for n, (latitude, longitude) in enumerate(degrees):
        shown = screen_pixel(work, "big_%d.png" % n)
        wanted = gdal_values(work, "big_cog.tif", latitude, longitude, 0)
        if shown not in wanted:
            problems.append("big_cog.tif at %.7f %.7f: the screen shows %r, GDAL %r"
                            % (latitude, longitude, shown, sorted(wanted)))
    # The small map: the plain GeoTIFF in degrees, decoded whole and calibrated by its own
    # tags, the same fixes sent (off that map).
    small_lines = ["answer ok", "command %d" % LOAD, "file degrees.tif", "file degrees.tif",
                   "dump mapLoaded"] + lines[4:]
    small, out = peak_kib(program, work, small_lines)
    if "mapLoaded=1" not in out:
        problems.append("degrees.tif did not open:\n" + out)
        return
    print("peak memory: small image map %d KiB, 20000 x 20000 COG %d KiB" % (small, peak))
    if peak - small > MOST_EXTRA_KIB:
        problems.append("the 20000 x 20000 COG took %d KiB at its peak, the small map %d KiB"
                        % (peak, small))


def main():
    if len(sys.argv) != 2:
        fail("usage: test_geotiff_tiles.py PATH-OF-vela5-script")
    require_tools("gdal_translate", "gdaladdo", "gdallocationinfo", "gdaltransform", "gdalinfo")
    if not os.access("/usr/bin/time", os.X_OK):
        fail("/usr/bin/time is missing: install Debian's time package")
    with tempfile.TemporaryDirectory() as work:
        os.environ["XDG_STATE_HOME"] = os.path.join(work, "state")
        make_maps(work)
        program = Program(sys.argv[1], work)
        problems = []
        for source in ("utm_cog.tif", "degrees_cog.tif", "striped.tif"):
            check_places(program, work, source, places_degrees(work, source, PLACES), 3, problems)
        check_big_map(program, work, problems)
        if problems:
            fail("\n".join(problems))
    print("ok")


if __name__ == "__main__":
    main()
