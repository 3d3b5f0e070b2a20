"""The autolog's "info" figures against PROJ's geod (-I +ellps=WGS84): for routes of three
samples at latitudes 0, 13, 48, 70 and -45 and across the antimeridian, loaded from an autolog
file, the travelled distance and the distance to the start agree within 0.1 % and the bearing
of the start within 0.01 degree, with the message's own text and number format.

usage: test_trip_geod.py VELA5_SCRIPT"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

PROGRAM = None

# (name, three samples as (latitude, longitude)); the start is the first.
ROUTES = [
    ("equator", [(0.0, 10.0), (0.3, 10.4), (0.1, 11.2)]),
    ("13N", [(13.0, 80.2), (13.0, 80.21), (13.01, 80.21)]),
    ("13N east-west", [(13.0, 80.2), (13.0, 81.0), (13.0, 82.5)]),
    ("48N", [(48.0, 11.0), (48.2, 11.9), (48.0, 13.0)]),
    ("48N long", [(48.1, 2.3), (50.0, 8.0), (52.5, 13.4)]),
    ("70N", [(70.0, 20.0), (70.5, 24.0), (70.1, 30.0)]),
    ("45S", [(-45.0, 170.0), (-45.3, 169.2), (-44.8, 168.5)]),
    ("antimeridian", [(-17.5, 179.6), (-17.6, -179.8), (-17.2, -179.3)]),
    ("antimeridian north", [(65.0, -179.5), (65.2, 179.4), (64.9, 178.8)]),
]

MESSAGE = re.compile(r'^box "Distance to Start:" "Travelled dist\., Dist\., Bearing= '
                     r'( *\d+\.\d{3})km, ( *\d+\.\d{3})km, ( *\d+\.\d{3})deg\. "$', re.M)


def float32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def geod(lat1, lon1, lat2, lon2):
    """Initial bearing (0 to 360) and distance in km of the geodesic, as geod gives them."""
    result = subprocess.run(["geod", "-I", "+ellps=WGS84", "-f", "%.9f"],
                            input="%.9f %.9f %.9f %.9f\n" % (lat1, lon1, lat2, lon2),
                            capture_output=True, text=True, check=True)
    forward, _, metres = result.stdout.split()
    return float(forward) % 360.0, float(metres) / 1000.0


class TripFiguresAgainstGeod(unittest.TestCase):
    def test_routes(self):
        work = tempfile.mkdtemp(prefix="trip-geod-")
        try:
            self.check(work)
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def check(self, work):
        script = ["answer ok"]
        for index, (_, route) in enumerate(ROUTES):
            name = "route%d.txt" % index
            # The file's header counts the samples plus one; records are time, lon, lat.
            records = "".join("%d,%.6f,%.6f," % (120000 + i, lon, lat)
                              for i, (lat, lon) in enumerate(route))
            with open(os.path.join(work, name), "w") as out:
                out.write("%d:%s" % (len(route) + 1, records))
            script += ['menu "Tools" "Autolog" "load"', "answer ok", "dialog press 6",
                       "file " + name, 'expect box "points read" "%d"' % len(route), "answer ok",
                       'menu "Tools" "Autolog" "info"', "answer ok"]
        with open(os.path.join(work, "run.script"), "w") as out:
            out.write("\n".join(script) + "\n")
        env = dict(os.environ, XDG_STATE_HOME=os.path.join(work, "state"))
        run = subprocess.run([PROGRAM, "run.script"], cwd=work, env=env, capture_output=True,
                             text=True, timeout=120)
        self.assertEqual(run.returncode, 0, run.stdout[-2000:] + run.stderr)
        shown = MESSAGE.findall(run.stdout)
        self.assertEqual(len(shown), len(ROUTES), run.stdout[-2000:])

        for (name, route), figures in zip(ROUTES, shown):
            with self.subTest(route=name):
                travelled, distance, bearing = (float(f) for f in figures)
                points = [(float32(lat), float32(lon)) for lat, lon in route]
                legs = sum(geod(*points[i], *points[i + 1])[1] for i in range(len(points) - 1))
                want_bearing, want_distance = geod(*points[-1], *points[0])
                self.assertAlmostEqual(travelled, legs, delta=legs * 0.001)
                self.assertAlmostEqual(distance, want_distance, delta=want_distance * 0.001)
                turn = abs(bearing - want_bearing) % 360.0
                self.assertLessEqual(min(turn, 360.0 - turn), 0.01)


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
