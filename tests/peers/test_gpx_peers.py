"""GPX between the program and the tools people convert tracks with. The autolog of a drive,
saved as GPX, read by GPSBabel (-o unicsv) and by OGR (ogrinfo) gives the same points to 1e-6
degrees and the same times of day; converted to KML and back as the user guide shows, it loads
again; loaded and saved again it is the same to the last digit;
and tracks GPSBabel writes (GPX 1.0 and 1.1) from a test-made list of points load into the
store as the nearest floats of GPSBabel's coordinates.

usage: test_gpx_peers.py VELA5_SCRIPT"""

import os
import random
import re
import shutil
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "journal"))
import feed  # noqa: E402

PROGRAM = None
FIXES = 3000

SAVE = 'menu "Tools" "Autolog" "save"\ndialog press 6\nfile {name}\n'
LOAD = ('menu "Tools" "Autolog" "load"\nanswer ok\ndialog press 6\nfile {name}\n'
        'expect box "points read" "{count}"\nanswer ok\n')


def float32(text):
    return struct.unpack("f", struct.pack("f", float(text)))[0]


def gpx_points(path):
    """(latitude text, longitude text, time of day "hh:mm:ss..." or None) of each point."""
    with open(path) as f:
        text = f.read()
    points = []
    for match in re.finditer(r'<(trkpt|rtept|wpt) lat="([^"]+)" lon="([^"]+)"\s*(/>|>(.*?)</\1>)',
                             text, re.S):
        time = re.search(r"<time>\d+-\d+-\d+T([0-9:.]+)Z</time>", match.group(5) or "")
        points.append((match.group(2), match.group(3), time.group(1) if time else None))
    return points


class GpxPeers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = feed.work_folder("gpx-peers-", FIXES)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def program(self, script):
        with open(os.path.join(self.work, "run.script"), "w") as out:
            out.write(script)
        env = dict(os.environ, XDG_STATE_HOME=os.path.join(self.work, "state"))
        result = subprocess.run([PROGRAM, "run.script"], cwd=self.work, env=env,
                                capture_output=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout.decode()[-2000:] +
                         result.stderr.decode())

    def path(self, name):
        return os.path.join(self.work, name)

    def test_our_gpx_as_gpsbabel_and_ogr_read_it(self):
        samples = (FIXES - 10) // 10
        self.program(feed.sampling_script("feed.nmea", FIXES - 10) +
                     'menu "Stop"\nanswer ok\n' + SAVE.format(name="track.gpx") +
                     SAVE.format(name="track.txt") +
                     LOAD.format(name="track.gpx", count=samples) + SAVE.format(name="again.gpx"))
        ours = gpx_points(self.path("track.gpx"))
        self.assertEqual(len(ours), samples)
        expected = [(float32(lat), float32(lon), time) for lat, lon, time in ours]

        # The autolog file of the same store: GPX carries the store's values.
        with open(self.path("track.txt")) as f:
            records = feed.parse_autolog(f.read())
        for (time, lon, lat), (want_lat, want_lon, want_time) in zip(records, expected):
            self.assertAlmostEqual(float(lat), want_lat, delta=6e-7)
            self.assertAlmostEqual(float(lon), want_lon, delta=6e-7)
            self.assertEqual(int(time), int(want_time.replace(":", "")))

        # Store -> GPX -> store -> GPX: the same texts, so the same floats.
        self.assertEqual(gpx_points(self.path("again.gpx")), ours)

        babel = subprocess.run(["gpsbabel", "-t", "-i", "gpx", "-f", self.path("track.gpx"),
                                "-o", "unicsv", "-F", "-"], capture_output=True, text=True,
                               check=True).stdout.splitlines()
        self.assertEqual(babel[0], "No,Latitude,Longitude,Date,Time")
        rows = [line.split(",") for line in babel[1:]]
        self.assertEqual(len(rows), samples)
        for row, (lat, lon, time) in zip(rows, expected):
            self.assertAlmostEqual(float(row[1]), lat, delta=1e-6)
            self.assertAlmostEqual(float(row[2]), lon, delta=1e-6)
            self.assertEqual(row[4], time)

        # The user guide's conversions: to KML, and a KML path back to GPX for "load".
        for command in ("gpsbabel -t -i gpx -f track.gpx -o kml -F track.kml",
                        "gpsbabel -t -i kml -f track.kml -o gpx -F from_kml.gpx",
                        "gpsbabel -t -i gpx -f track.gpx -o unicsv -F track.csv"):
            subprocess.run(command.split(), cwd=self.work, check=True)
        self.program("answer ok\n" + LOAD.format(name="from_kml.gpx", count=samples) +
                     SAVE.format(name="from_kml_saved.gpx"))
        # KML carries six decimals: the store holds their nearest floats.
        for (lat, lon, _), (want_lat, want_lon, _) in zip(
                gpx_points(self.path("from_kml_saved.gpx")), expected):
            self.assertAlmostEqual(float(lat), want_lat, delta=1e-5)
            self.assertAlmostEqual(float(lon), want_lon, delta=1e-5)
        with open(self.path("track.csv")) as f:
            self.assertEqual(len(f.read().splitlines()), samples + 1)

        ogr = subprocess.run(["ogrinfo", "-ro", "-al", self.path("track.gpx"), "track_points"],
                             capture_output=True, text=True, check=True).stdout
        points = re.findall(r"POINT \(([-0-9.]+) ([-0-9.]+)\)", ogr)
        times = re.findall(r"time \(DateTime\) = \S+ ([0-9:.]+)\+00", ogr)
        self.assertEqual(len(points), samples)
        self.assertEqual(times, [time for _, _, time in expected])
        for (lon, lat), (want_lat, want_lon, _) in zip(points, expected):
            self.assertAlmostEqual(float(lat), want_lat, delta=1e-6)
            self.assertAlmostEqual(float(lon), want_lon, delta=1e-6)

    def test_gpsbabel_tracks_load_into_the_store(self):
        generator = random.Random(16)
        rows = []
        for i in range(40):
            rows.append((round(generator.uniform(-89.9, 89.9), 7),
                         round(generator.uniform(-179.9, 179.9), 7),
                         "%02d:%02d:%02d" % (i % 24, (7 * i) % 60, (13 * i) % 60)))
        with open(self.path("made.csv"), "w") as out:
            out.write("Latitude,Longitude,Date,Time\n")
            for lat, lon, time in rows:
                out.write("%.7f,%.7f,2024/05/01,%s\n" % (lat, lon, time))
        for version in ("1.0", "1.1"):
            with self.subTest(gpx=version):
                subprocess.run(["gpsbabel", "-i", "unicsv", "-f", self.path("made.csv"),
                                "-x", "transform,trk=wpt,del", "-o", "gpx,gpxver=" + version,
                                "-F", self.path("babel.gpx")], check=True)
                babel = gpx_points(self.path("babel.gpx"))
                self.assertEqual(len(babel), len(rows))
                self.program("answer ok\n" + LOAD.format(name="babel.gpx", count=len(rows)) +
                             SAVE.format(name="loaded.gpx"))
                loaded = gpx_points(self.path("loaded.gpx"))
                self.assertEqual(len(loaded), len(rows))
                for (lat, lon, time), (babel_lat, babel_lon, _), row in zip(loaded, babel, rows):
                    self.assertEqual(float32(lat), float32(babel_lat))
                    self.assertEqual(float32(lon), float32(babel_lon))
                    self.assertAlmostEqual(float(lat), row[0], delta=1e-5)  # a float's step
                    self.assertAlmostEqual(float(lon), row[1], delta=2e-5)
                    self.assertEqual(time, row[2])


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
