#!/usr/bin/env python3
"""PROJ stays offline whatever PROJ_NETWORK and proj.ini say.

A map whose world file is in NAD27 / UTM zone 18N, and a shapefile set in the same system, are
loaded by vela5-script in a network namespace of its own (unshare -n, so that a fault sends
nothing out of the machine) under strace, which records every socket and connect. With
PROJ's network on, NAD27 to WGS 84 over the United States names a grid of PROJ's CDN that is
not installed, and a program that lets PROJ fetch it looks up cdn.proj.org during the load.
Offline, PROJ takes an operation whose grids are installed: the map calibrates and the layer
loads, without a message and without a socket.

Where a network namespace cannot be made (a container that forbids it), the test is skipped
with exit code 77 and says so.

Usage: test_proj_offline.py VELA5_SCRIPT SOURCE_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

VELA5, SOURCE_DIR = sys.argv[1:3]
DATA = os.path.join(SOURCE_DIR, "tests", "scenarios", "data")
SKIPPED = 77
LOAD, SHAPE_LOAD = 40006, 40094

# 64 x 48 pixels of 10 m beside the zone's central meridian (75 W), at 40.7 N.
WORLD_FILE = "10\n0\n0\n-10\n498725\n4507995\n"
# A road across the map, in degrees; ogr2ogr turns it into NAD27 / UTM zone 18N.
ROAD = '"LINESTRING (-75.003 40.7065,-74.9975 40.7085)",Main\n'

# Each load on its own, so that one that fails does not hide the other's network calls.
SCRIPTS = {
    "the map": """screen 240 320
answer ok
command {load}
file small_map.bmp
file nad27.wld
run 1
dump mapLoaded x2 lon1 lat1
""",
    "the layer": """screen 240 320
answer ok
command {shape}
dialog press 6
file road.shp
answer ok
run 1
dump mapLoaded x2 lon1 lat1
""",
}
# What each shows after the driving warning, and the west edge of its calibration.
BOXES = {
    "the map": [],
    "the layer": [("Shapefile", "No image file loaded. Creating new empty 2048 wide image")],
}
WEST = {"the map": -75.01476, "the layer": -75.003}


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def require(tool, package):
    if shutil.which(tool) is None:
        fail("%s is not installed (Debian package %s; tools/install-deps installs it)"
             % (tool, package))


def namespace_command():
    """unshare's words for a network namespace of its own: as root, or as a user through a user
    namespace of its own; None where neither is permitted."""
    for words in (["unshare", "--net"], ["unshare", "--user", "--map-root-user", "--net"]):
        if subprocess.run(words + ["true"], capture_output=True).returncode == 0:
            return words
    return None


def make_files(work):
    shutil.copy(os.path.join(DATA, "small_map.bmp"), work)
    with open(os.path.join(work, "road.csv"), "w", encoding="ascii") as f:
        f.write("WKT,NAME\n" + ROAD)
    subprocess.run(["ogr2ogr", "-q", "-f", "ESRI Shapefile", "-oo", "GEOM_POSSIBLE_NAMES=WKT",
                    "-s_srs", "EPSG:4326", "-t_srs", "EPSG:26718", "road.shp", "road.csv"],
                   cwd=work, check=True, capture_output=True)
    # The map's .prj is the one ogr2ogr wrote for the set: ESRI's WKT, as QGIS writes it.
    shutil.copy(os.path.join(work, "road.prj"), os.path.join(work, "nad27.prj"))
    with open(os.path.join(work, "nad27.wld"), "w", encoding="ascii") as f:
        f.write(WORLD_FILE)
    for n, text in enumerate(SCRIPTS.values()):
        with open(os.path.join(work, "load%d.script" % n), "w", encoding="ascii") as f:
            f.write(text.format(load=LOAD, shape=SHAPE_LOAD))


def run_offline(work, namespace, script, environment):
    """The script under strace in a namespace of its own: its run, the transcript's boxes and
    fields, and the sockets and connects strace saw."""
    trace = os.path.join(work, "trace.txt")
    done = subprocess.run(
        namespace + ["strace", "-f", "-qq", "-e", "trace=socket,connect", "-o", trace,
                     VELA5, script],
        cwd=work, capture_output=True, text=True,
        env=dict(os.environ, QT_QPA_PLATFORM="offscreen", **environment))
    with open(trace, encoding="utf-8", errors="replace") as f:
        calls = [line.strip() for line in f
                 if re.search(r"\bconnect\(|\bsocket\(AF_INET6?\b", line)]
    boxes = re.findall(r'^box "([^"]*)" "([^"]*)"', done.stdout, re.M)
    fields = dict(re.findall(r"^(\w+)=(.*)$", done.stdout, re.M))
    return done, boxes, fields, calls


def main():
    if len(sys.argv) != 3:
        fail(__doc__)
    for tool, package in (("strace", "strace"), ("ogr2ogr", "gdal-bin")):
        require(tool, package)
    namespace = namespace_command()
    if namespace is None:
        print("skipped: this machine permits no network namespace (unshare --net, and "
              "unshare --user --net, both refused), so the load cannot be kept off the network")
        sys.exit(SKIPPED)
    problems = []
    with tempfile.TemporaryDirectory(prefix="proj-offline-") as work:
        make_files(work)
        ini = os.path.join(work, "proj-user")
        os.mkdir(ini)
        with open(os.path.join(ini, "proj.ini"), "w", encoding="ascii") as f:
            f.write("[general]\nnetwork = on\ncdn_endpoint = https://cdn.proj.org\n")
        # PROJ's user folder holds its download cache, and in the second run its proj.ini.
        ways = [
            ("PROJ_NETWORK=ON", {"PROJ_NETWORK": "ON",
                                 "PROJ_USER_WRITABLE_DIRECTORY": os.path.join(work, "cache")}),
            ("network = on in proj.ini", {"PROJ_USER_WRITABLE_DIRECTORY": ini}),
        ]
        for how, environment in ways:
            for n, what in enumerate(SCRIPTS):
                done, boxes, fields, calls = run_offline(work, namespace, "load%d.script" % n,
                                                         environment)
                if calls:
                    problems.append("%s, %s: %d network calls during the load, the first %r"
                                    % (how, what, len(calls), calls[0]))
                west = float(fields.get("lon1", "nan"))
                if done.returncode != 0 or boxes[1:] != BOXES[what] or \
                        fields.get("mapLoaded") != "1" or not abs(west - WEST[what]) < 0.001:
                    problems.append("%s, %s: not loaded quietly (exit %d): boxes %r, fields %r"
                                    "\n%s" % (how, what, done.returncode, boxes[1:], fields,
                                               done.stderr.strip()))
    if problems:
        fail("\n".join(problems))
    print("ok: a NAD27 map and a NAD27 layer load with PROJ's network on by PROJ_NETWORK and "
          "by proj.ini, and no socket is opened")


if __name__ == "__main__":
    main()
