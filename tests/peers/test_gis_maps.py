"""Maps and layers as GIS tools make them, read by the program and checked against GDAL.

GDAL's gdal_translate makes GeoTIFFs (EPSG:4326, EPSG:32618, EPSG:3857) and PNG and JPEG maps
with world files from a raster of its own gdal_create; a receiver then sends a fix at known
coordinates, and the pixel the view moves to must be the one `gdaltransform -i` names, within
one pixel. A rotated world file and a map too large for two calibration points are refused,
the latter with the error GDAL's corners give. A shapefile set made in degrees and the same set
that ogr2ogr turns into UTM metres draw onto the same pixels of a map in degrees. Last, the
built vela5 is started offscreen with each kind of file on its command line.

Usage: test_gis_maps.py PATH-OF-vela5-script   (vela5 is looked for beside it)
"""

import os
import re
import subprocess
import sys
import tempfile

from gpsbabel_track import fail, require_tool

SCREEN = (240, 320)
LOAD, SET_COM1, GO, SHAPE_LOAD = 40006, 40017, 40042, 40094

# name, driver, options, system, upper-left and lower-right corners, size in pixels
MAPS = [
    ("degrees.tif", "GTiff", [], "EPSG:4326", (80.0, 13.1, 80.1, 13.0), (256, 192)),
    # UTM zone 18 north, 10 m pixels beside the zone's central meridian (75 W)
    ("utm.tif", "GTiff", [], "EPSG:32618", (498720, 4508000, 501280, 4506080), (256, 192)),
    ("mercator.tif", "GTiff", [], "EPSG:3857", (-8238000, 4971000, -8235440, 4969080),
     (256, 192)),
    ("degrees.png", "PNG", ["-co", "WORLDFILE=YES"], "EPSG:4326",
     (80.0, 13.1, 80.1, 13.0), (256, 192)),
    ("nyc.jpg", "JPEG", ["-co", "WORLDFILE=YES"], "EPSG:32618",
     (498720, 4508000, 501280, 4506080), (256, 192)),
]
# Where in each map the fixes fall, as fractions of its width and height.
PLACES = [(0.13, 0.71), (0.5, 0.5), (0.87, 0.21)]


def run(*command, **options):
    return subprocess.run(command, check=True, capture_output=True, text=True, **options).stdout


def gga(latitude, longitude):
    """A $GPGGA sentence with a fix at these signed degrees, minutes to six places."""
    def field(value, width, positive, negative):
        degrees = int(abs(value))
        minutes = (abs(value) - degrees) * 60
        return "%0*d%09.6f,%s" % (width, degrees, minutes, positive if value >= 0 else negative)
    body = "GPGGA,120000.000,%s,%s,1,08,1.0,10.0,M,,,,0000" % (
        field(latitude, 2, "N", "S"), field(longitude, 3, "E", "W"))
    checksum = 0
    for c in body:
        checksum ^= ord(c)
    return "$%s*%02X\\r\\n" % (body, checksum)


def sentence_degrees(latitude, longitude):
    """The coordinates as the sentence carries them (minutes cut to six places)."""
    def back(value):
        degrees = int(abs(value))
        minutes = float("%09.6f" % ((abs(value) - degrees) * 60))
        return (degrees + minutes / 60) * (1 if value >= 0 else -1)
    return back(latitude), back(longitude)


class Program:
    def __init__(self, script_program, work):
        self.script_program = script_program
        self.work = work
        self.runs = 0

    def script(self, lines, command=None):
        """Runs a script under vela5-script, or under `command` with SCRIPT standing for it;
        returns the transcript's NAME=VALUE fields and its message boxes."""
        self.runs += 1
        path = os.path.join(self.work, "run%d.script" % self.runs)
        with open(path, "w", encoding="ascii") as f:
            f.write("screen %d %d\n" % SCREEN + "\n".join(lines) + "\n")
        command = [path if c == "SCRIPT" else c for c in command or [self.script_program, path]]
        done = subprocess.run(command, cwd=self.work, capture_output=True, text=True,
                              env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        if done.returncode != 0:
            fail("%s failed (%d):\n%s\n%s" % (" ".join(command), done.returncode, done.stdout,
                                              done.stderr))
        fields = dict(re.findall(r"^(\w+)=(.*)$", done.stdout, re.M))
        boxes = re.findall(r'^box "([^"]*)" "([^"]*)"', done.stdout, re.M)
        return fields, boxes


def load_map(image, calibration):
    return ["answer ok", "command %d" % LOAD, "file " + image, "file " + calibration]


def fix_at(latitude, longitude):
    return ["port 1 bytes \"%s\" repeat" % gga(latitude, longitude)]


def go():
    return ["command %d" % SET_COM1, "command %d" % GO, "answer ok", "run 3",
            "dump fixValid viewCenterX viewCenterY"]


CALIBRATION = "x1 y1 lon1 lat1 x2 y2 lon2 lat2"


def make_maps(work):
    run("gdal_create", "-q", "-of", "GTiff", "-outsize", "256", "192", "-bands", "3",
        "-burn", "255", os.path.join(work, "white.tif"))
    for name, driver, options, system, ullr, size in MAPS:
        run("gdal_translate", "-q", "-of", driver, *options, "-a_srs", system,
            "-a_ullr", *map(str, ullr), "-outsize", str(size[0]), str(size[1]),
            "white.tif", name, cwd=work)
        stem = os.path.splitext(name)[0]
        if driver != "GTiff" and system != "EPSG:4326":
            # QGIS and ArcGIS name the world file's system in a .prj of ESRI's WKT.
            with open(os.path.join(work, stem + ".prj"), "w", encoding="ascii") as prj:
                prj.write(run("gdalsrsinfo", "-o", "wkt_esri", "--single-line", system).strip())


def calibration_file(name, driver):
    return name if driver == "GTiff" else os.path.splitext(name)[0] + ".wld"


def gdal_lonlat(work, image, column, row):
    """Where GDAL puts pixel position (column, row) of the image, in WGS 84 degrees."""
    out = run("gdaltransform", "-t_srs", "EPSG:4326", image, cwd=work,
              input="%r %r\n" % (column, row))
    lon, lat = map(float, out.split()[:2])
    return lon, lat


def gdal_pixel(work, image, latitude, longitude):
    out = run("gdaltransform", "-i", "-t_srs", "EPSG:4326", image, cwd=work,
              input="%r %r\n" % (longitude, latitude))
    x, y = map(float, out.split()[:2])
    return x, y


def check_fixes(program, work, problems):
    checked = 0
    for name, driver, _, system, _, size in MAPS:
        for fx, fy in PLACES:
            lon, lat = gdal_lonlat(work, name, fx * size[0], fy * size[1])
            lat, lon = sentence_degrees(lat, lon)
            expected = gdal_pixel(work, name, lat, lon)
            fields, boxes = program.script(fix_at(lat, lon) + load_map(
                name, calibration_file(name, driver)) + go())
            got = (int(fields.get("viewCenterX", -1)), int(fields.get("viewCenterY", -1)))
            if fields.get("fixValid") != "1" or any(
                    abs(g - int(e // 1)) > 1 for g, e in zip(got, expected)):
                problems.append("%s (%s): the fix %.6f, %.6f lands on %r, gdaltransform -i "
                                "says %r; boxes %r" % (name, system, lat, lon, got, expected,
                                                       boxes))
            checked += 1
    return checked


def check_rotated(program, work, problems):
    with open(os.path.join(work, "degrees.wld"), encoding="ascii") as f:
        terms = f.read().split()
    terms[1] = terms[2] = "0.0000100000"
    with open(os.path.join(work, "rotated.wld"), "w", encoding="ascii") as f:
        f.write("\n".join(terms) + "\n")
    fields, boxes = program.script(load_map("degrees.png", "rotated.wld") +
                                   ["answer ok", "dump " + CALIBRATION])
    defaults = {"x1": "151", "y1": "794", "lon1": "80.220582", "lat1": "12.980398"}
    if boxes[-1:] != [("Error", "can't read ndx file")] or any(
            fields.get(k) != v for k, v in defaults.items()):
        problems.append("a rotated world file is taken: boxes %r, calibration %r"
                        % (boxes, fields))


def check_too_large(program, work, problems):
    """Web Mercator from 0 to 20 E and 30 to 50 N: its rows are not linear in latitude."""
    run("gdal_translate", "-q", "-a_srs", "EPSG:3857", "-a_ullr", "0", "6446276", "2226390",
        "3503550", "-outsize", "500", "500", "white.tif", "large.tif", cwd=work)
    samples = [(0, 0), (500, 0), (0, 500), (500, 500), (250, 250)]
    degrees = [gdal_lonlat(work, "large.tif", c, r) for c, r in samples]

    def fit(inputs, values):
        mean_in, mean_value = sum(inputs) / 5, sum(values) / 5
        slope = (sum((i - mean_in) * (v - mean_value) for i, v in zip(inputs, values)) /
                 sum((i - mean_in) ** 2 for i in inputs))
        return lambda i: slope * i + mean_value - slope * mean_in
    x = fit([d[0] for d in degrees], [s[0] for s in samples])
    y = fit([d[1] for d in degrees], [s[1] for s in samples])
    expected = max(((x(d[0]) - s[0]) ** 2 + (y(d[1]) - s[1]) ** 2) ** 0.5
                   for d, s in zip(degrees, samples))
    fields, boxes = program.script(load_map("large.tif", "large.tif") +
                                   ["answer ok", "dump x1 lon1"])
    text = boxes[-1][1] if boxes else ""
    figure = re.search(r"off by ([\d.]+) pixels", text)
    if (not figure or abs(float(figure.group(1)) - expected) > 0.1 or
            fields.get("x1") != "151"):
        problems.append("the 20-degree Mercator map: message %r, calibration %r; GDAL's "
                        "corners put the error at %.1f pixels" % (text, fields, expected))
    return expected


def make_layers(work):
    """Roads and places in degrees around 40.71 N 74.99 W, and the same set in UTM metres."""
    with open(os.path.join(work, "layer.csv"), "w", encoding="ascii") as f:
        f.write("WKT,NAME,F_CODE_DES\n")
        f.write('"LINESTRING (-75.012 40.712,-75.0 40.7151,-74.991 40.7098)",Main,Road\n')
        f.write('"LINESTRING (-75.008 40.7068,-75.001 40.7168)",Cross,Road\n')
        f.write('"POLYGON ((-75.009 40.713,-75.004 40.713,-75.004 40.716,-75.009 40.716,'
                '-75.009 40.713))",Park,Trees\n')
        f.write('"POINT (-74.995 40.711)",Well,Water\n')
    for name, geometry in (("lines", "LINESTRING"), ("areas", "POLYGON"), ("points", "POINT")):
        run("ogr2ogr", "-q", "-f", "ESRI Shapefile", "-a_srs", "EPSG:4326", "-oo",
            "GEOM_POSSIBLE_NAMES=WKT", "-where", "OGR_GEOMETRY='%s'" % geometry,
            name + "_deg.shp", "layer.csv", cwd=work)
        run("ogr2ogr", "-q", "-f", "ESRI Shapefile", "-t_srs", "EPSG:32618",
            name + "_utm.shp", name + "_deg.shp", cwd=work)
        for ext in ("shp", "shx", "dbf"):
            os.link(os.path.join(work, "%s_deg.%s" % (name, ext)),
                    os.path.join(work, "%s_bare.%s" % (name, ext)))
    # A map in degrees over the same ground, as a PNG with its world file.
    run("gdal_translate", "-q", "-of", "PNG", "-co", "WORLDFILE=YES", "-a_srs", "EPSG:4326",
        "-a_ullr", "-75.015", "40.7185", "-74.988", "40.7035", "-outsize", "240", "320",
        "white.tif", "ground.png", cwd=work)


def screen_pixels(work, png):
    """The screenshot's drawn (not white) pixels, read through ImageMagick."""
    raw = subprocess.run(["convert", os.path.join(work, png), "-depth", "8", "rgb:-"],
                         check=True, capture_output=True).stdout
    width = SCREEN[0]
    return {(i // 3 % width, i // 3 // width)
            for i in range(0, len(raw), 3) if raw[i:i + 3] != b"\xff\xff\xff"}


def draw_layers(program, kind):
    lines = fix_at(40.7110, -75.0015) + load_map("ground.png", "ground.wld")
    for name in ("areas", "lines", "points"):
        lines += ["command %d" % SHAPE_LOAD, "dialog press 6", "file %s_%s.shp" % (name, kind)]
    lines += go() + ["screenshot shot_%s.png" % kind]
    return program.script(lines)


def check_layers(program, work, problems):
    make_layers(work)
    drawn = {}
    for kind in ("bare", "deg", "utm"):
        fields, boxes = draw_layers(program, kind)
        if boxes[1:] != [("Message", "Starting GPS")] or fields.get("fixValid") != "1":
            problems.append("the %s layers: boxes %r" % (kind, boxes))
        drawn[kind] = screen_pixels(program.work, "shot_%s.png" % kind)
    if drawn["deg"] != drawn["bare"]:
        problems.append("a set in degrees with its .prj is drawn other than without it")
    near = lambda p, others: any((p[0] + dx, p[1] + dy) in others  # noqa: E731
                                 for dx in (-1, 0, 1) for dy in (-1, 0, 1))
    stray = [p for p in drawn["utm"] if not near(p, drawn["deg"])]
    missing = [p for p in drawn["deg"] if not near(p, drawn["utm"])]
    if len(drawn["deg"]) < 500 or stray or missing:
        problems.append("the UTM set: %d of %d pixels off the degree set's, %d of its %d "
                        "missed (first %r)" % (len(stray), len(drawn["utm"]), len(missing),
                                               len(drawn["deg"]), (stray + missing)[:3]))
    return len(drawn["deg"])


def check_command_line(program, vela5, work, problems):
    """vela5 FILE, played offscreen: the state and messages after the driving warning."""
    with open(os.path.join(work, "notes.txt"), "w", encoding="ascii") as f:
        f.write("not a map\n")
    os.link(os.path.join(work, "degrees.png"), os.path.join(work, "bare.png"))
    os.link(os.path.join(work, "degrees.png"), os.path.join(work, "ndx.png"))
    os.link(os.path.join(work, "degrees.png"), os.path.join(work, "UPPER.PNG"))
    os.link(os.path.join(work, "degrees.wld"), os.path.join(work, "UPPER.PGW"))
    os.link(os.path.join(work, "degrees.wld"), os.path.join(work, "ndx.wld"))
    with open(os.path.join(work, "ndx.ndx"), "w", encoding="ascii") as f:
        f.write("0,192,80,13,256,0,80.2,13.2\n")
    dialog_utm, _ = program.script(load_map("utm.tif", "utm.tif") + ["dump " + CALIBRATION])
    dialog_png, _ = program.script(load_map("degrees.png", "degrees.wld") +
                                   ["dump " + CALIBRATION])
    keys = CALIBRATION.split()
    # file, expected boxes after the warning, expected fields (None: the dialog run's)
    cases = [
        ("utm.tif", [], dict(mapLoaded="1", calibrationPath="utm.tif",
                             **{k: dialog_utm.get(k) for k in keys})),
        ("degrees.png", [], dict(mapLoaded="1", calibrationPath="degrees.wld",
                                 **{k: dialog_png.get(k) for k in keys})),
        ("ndx.png", [], dict(mapLoaded="1", calibrationPath="ndx.ndx", lon2="80.2")),
        ("UPPER.PNG", [], dict(mapLoaded="1", calibrationPath="UPPER.PGW",
                               **{k: dialog_png.get(k) for k in keys})),
        ("bare.png", [("Error", "can't open ndx file")], dict(mapLoaded="1", x1="151")),
        ("lines_utm.shp", [("Shapefile", "No image file loaded. Creating new empty 2048 wide "
                                         "image")],
         dict(mapLoaded="1", generatedMap="1", shapePath="lines_utm.shp")),
        ("missing.shp", [("Error", "can't read shape files")], dict(mapLoaded="0")),
        ("missing.png", [("Error", "can't read file")], dict(mapLoaded="0")),
        ("notes.txt", [("Error", "can't read file")], dict(mapLoaded="0")),
    ]
    for name, boxes, expected in cases:
        lines = ["answer ok"] + ["answer ok"] * len(boxes) + [
            "run 2", "dump mapLoaded generatedMap calibrationPath shapePath " + CALIBRATION]
        fields, shown = program.script(lines, [vela5, "--play", "SCRIPT", "--pace", "0", name])
        wrong = {k: fields.get(k) for k, v in expected.items() if fields.get(k) != v}
        if shown[1:] != boxes or wrong:
            problems.append("vela5 %s: boxes %r, fields %r (expected %r)"
                            % (name, shown[1:], wrong, {k: expected[k] for k in wrong}))
    # Without a file the start is as ever: the warning, and no map.
    fields, shown = program.script(["answer ok", "dump mapLoaded calibrationPath"],
                                   [vela5, "--play", "SCRIPT", "--pace", "0"])
    if shown != [("Warning!", "Do not operate this program while driving!")] or \
            fields.get("mapLoaded") != "0" or fields.get("calibrationPath") != "home.ndx":
        problems.append("vela5 without a file: boxes %r, fields %r" % (shown, fields))
    return len(cases) + 1


def main():
    if len(sys.argv) != 2:
        fail(__doc__)
    script_program = os.path.abspath(sys.argv[1])
    vela5 = os.path.join(os.path.dirname(script_program),
                         os.path.basename(script_program).replace("-script", ""))
    for tool in ("gdal_create", "gdal_translate", "gdaltransform", "gdalsrsinfo", "ogr2ogr"):
        require_tool(tool, "gdal-bin")
    require_tool("convert", "imagemagick")
    problems = []
    with tempfile.TemporaryDirectory(prefix="peer-gis-") as work:
        make_maps(work)
        program = Program(script_program, work)
        fixes = check_fixes(program, work, problems)
        check_rotated(program, work, problems)
        error = check_too_large(program, work, problems)
        pixels = check_layers(program, work, problems)
        starts = check_command_line(program, vela5, work, problems)
    if problems:
        fail("\n".join(problems))
    print("ok: %d fixes on %d GDAL maps where gdaltransform puts them; a rotated world file and "
          "a map %.1f pixels off refused; a UTM set on the %d pixels of its degree set; %d "
          "starts with a file" % (fixes, len(MAPS), error, pixels, starts))


if __name__ == "__main__":
    main()
