"""The track recorder keeps every fix, with or without a map, on it or off it: 600 fixes a
second apart with a 30 s gap after the 300th while no map is loaded, then the demo map loaded
and 300 fixes off it and 300 on it. The track file holds all 1200 points, in a segment of 300
and one of 900, with the receiver's positions and its RMC date; the autolog holds what it
always held: nothing of the fixes off the map, every 10th of those on it. Then the recorder's
rules: a pause leaves out its fixes and starts a new segment on resume, "every 5 s" keeps one
point in five seconds, "move 50 m" drops the fixes that moved less, "hdop 2" drops the worse
ones; and Stop and Go starts a new segment.

usage: test_track_no_holes.py VELA5_SCRIPT"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import feed  # noqa: E402
import track_feed  # noqa: E402
import track_peers  # noqa: E402

PROGRAM = None
START = 6 * 3600  # 06:00:00 UTC


def script_text(blocks):
    return "".join(blocks).replace("\r", "\\r").replace("\n", "\\n")


def off_map(i):
    return 48.1 + 0.0001 * i, 11.5 + 0.0001 * i  # Munich: off the default image too


def near_map(i):
    return 13.2 + 0.00005 * i, 80.5 + 0.00005 * i  # Chennai's north, off the demo map


def on_map(i):
    return 12.985 + 0.00005 * i, 80.225 + 0.00005 * i


class NoHoles(unittest.TestCase):
    def setUp(self):
        self.work = feed.work_folder("track-holes-", 1)
        self.state = os.path.join(self.work, "state")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def run_script(self, lines):
        with open(os.path.join(self.work, "run.script"), "w") as out:
            out.write("\n".join(lines) + "\n")
        env = dict(os.environ, XDG_STATE_HOME=self.state)
        result = subprocess.run([PROGRAM, "run.script"], cwd=self.work, env=env,
                                capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr)
        return result.stdout

    def one_track(self):
        files = track_feed.track_files(self.state)
        self.assertEqual(len(files), 1, files)
        with open(files[0]) as f:
            return track_feed.segments(f.read())

    def test_every_fix_with_or_without_a_map(self):
        first = [track_feed.block(START + i + (30 if i >= 300 else 0), *off_map(i))
                 for i in range(600)]
        second = [track_feed.block(START + 630 + i, *(near_map(i) if i < 300 else on_map(i - 300)))
                  for i in range(600)]
        lines = ["screen 240 320", 'port 1 bytes "%s"' % script_text(first), "answer ok",
                 'menu "Set" "Com" "1"', 'menu "Go"', "answer ok"]
        # Without a map only input makes the program poll; a poll past the fed fixes reads
        # nothing.
        lines += ["key space"] * 620
        lines += ["expect logCount=0", 'menu "File" "Load"', "file home.bmp", "file home.ndx",
                  'feed 1 "%s"' % script_text(second), "run 640", "expect logCount=30"]
        self.run_script(lines)

        segments = self.one_track()
        self.assertEqual([len(s) for s in segments], [300, 900])
        path = track_feed.track_files(self.state)[0]
        self.assertTrue(track_peers.well_formed(path))
        self.assertEqual(track_peers.gpsbabel_segments(path), [300, 900])
        self.assertEqual(track_peers.ogr_segments(path), [300, 900])
        # The track loads into the autolog as any GPX file does.
        self.run_script(["answer ok", 'menu "Tools" "Autolog" "load"', "answer ok",
                         "dialog press 6", "file " + path, 'expect box "points read" "1200"',
                         "answer ok", "expect logCount=1200"])
        points = [p for s in segments for p in s]
        fixes = ([(START + i + (30 if i >= 300 else 0), off_map(i)) for i in range(600)] +
                 [(START + 630 + i, near_map(i) if i < 300 else on_map(i - 300)) for i in range(600)])
        for (lat, lon, time), (seconds, where) in zip(points, fixes):
            want_lat, want_lon = track_feed.nmea_degrees(*where)
            self.assertAlmostEqual(lat, want_lat, delta=1e-7)
            self.assertAlmostEqual(lon, want_lon, delta=1e-7)
            self.assertEqual(time, "%sT%02d:%02d:%02dZ" % (track_feed.GPX_DATE, seconds // 3600,
                                                         seconds // 60 % 60, seconds % 60))

    def test_rules_pause_and_go(self):
        # 20 fixes a second apart moving 0.0001 degrees of latitude (11 m) each, the odd ones
        # with an HDOP of 3.
        def blocks(start, count, hdop_odd=1.0):
            return [track_feed.block(START + start + i, 48.1 + 0.0001 * (start + i), 11.5,
                                     hdop_odd if i % 2 else 1.0) for i in range(count)]
        # Each step's fixes are fed when its choice is made; polls beyond them read nothing.
        def step(choices, start, count, hdop_odd=1.0):
            return choices + ['feed 1 "%s"' % script_text(blocks(start, count, hdop_odd))] + \
                ["key space"] * (count + 3)
        lines = ["screen 240 320", 'port 1 bytes ""', "answer ok", 'menu "Set" "Com" "1"',
                 'menu "Go"', "answer ok"]
        lines += step([], 0, 10)
        lines += step(["menu Tools Track rec pause"], 10, 5)  # left out
        lines += step(["menu Tools Track rec resume"], 15, 5)
        lines += step(['menu Tools Track rec "every 5 s"'], 20, 20)  # one in 5 s after 19
        lines += step(['menu Tools Track rec "every 1 s"', 'menu Tools Track rec "move 50 m"'],
                      40, 20)  # one in 5 fixes: 55 m
        lines += step(['menu Tools Track rec "move 0 m"', 'menu Tools Track rec "hdop 2"'], 60,
                      10, hdop_odd=3.0)  # the even ones
        lines += step(['menu Tools Track rec "hdop any"', 'menu "Stop"', "answer ok",
                       'menu "Go"', "answer ok"], 70, 5)  # a new segment
        self.run_script(lines)

        def index(point):
            return round((point[0] - 48.1) / 0.0001)
        self.assertEqual([[index(p) for p in s] for s in self.one_track()],
                         [list(range(0, 10)),
                          # 5 s after 19, then 5 fixes (55 m) after 39
                          list(range(15, 20)) + [24, 29, 34, 39] + [44, 49, 54, 59] +
                          [60, 62, 64, 66, 68],
                          list(range(70, 75))])


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
