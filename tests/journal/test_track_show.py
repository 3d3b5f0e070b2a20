"""Tools > Track > show draws a track file as a line over the map view and never into the map:
with track stamping on, a run that shows a track and hides it again ends with the same screen
as a run that never showed it, while the screen in between differs; and a file that is no GPX
says "can't read track file".

usage: test_track_show.py VELA5_SCRIPT"""

import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import feed  # noqa: E402
import track_feed  # noqa: E402

PROGRAM = None
GPX = """<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
 <trk><trkseg>
%s </trkseg></trk>
</gpx>
"""


class TrackShow(unittest.TestCase):
    def setUp(self):
        self.work = feed.work_folder("track-show-", 1)
        points = "".join('  <trkpt lat="%.6f" lon="%.6f"/>\n' % (12.988 + 0.0001 * i,
                                                                   80.232 + 0.00015 * i)
                         for i in range(40))
        with open(os.path.join(self.work, "route.gpx"), "w") as out:
            out.write(GPX % points)
        with open(os.path.join(self.work, "notes.gpx"), "w") as out:
            out.write("not a GPX file\n")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def run_script(self, lines):
        with open(os.path.join(self.work, "run.script"), "w") as out:
            out.write("\n".join(lines) + "\n")
        env = dict(os.environ, XDG_STATE_HOME=os.path.join(self.work, "state"))
        result = subprocess.run([PROGRAM, "run.script"], cwd=self.work, env=env,
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr)

    def screens(self, name, show):
        # One fix again and again: the view stays put however many polls the steps take.
        fix = track_feed.block(6 * 3600, 12.99, 80.235).replace("\r", "\\r").replace("\n", "\\n")
        lines = ["screen 240 320", 'port 1 bytes "%s" repeat' % fix, "answer ok",
                 'menu "File" "Load"', "file home.bmp", "file home.ndx", 'menu "Set" "Com" "1"',
                 'menu "Go"', "answer ok", "run 5", 'menu "Track"', "run 5"]
        lines += ["menu Tools Track show", "file route.gpx"] if show else []
        lines += ["run 5", "screenshot %s-shown.png" % name]
        lines += ["menu Tools Track hide"] if show else []
        lines += ["run 5", "screenshot %s-after.png" % name]
        self.run_script(lines)

        def read(suffix):
            with open(os.path.join(self.work, "%s-%s.png" % (name, suffix)), "rb") as f:
                return f.read()
        return read("shown"), read("after")

    def test_the_line_is_drawn_over_the_map_and_never_into_it(self):
        shown, after = self.screens("show", True)
        plain_shown, plain_after = self.screens("plain", False)
        self.assertNotEqual(shown, plain_shown, "the track was not drawn")
        self.assertEqual(after, plain_after, "the track went into the map")

    def test_a_file_that_is_no_gpx_is_refused(self):
        self.run_script(["answer ok", "menu Tools Track show", "file notes.gpx",
                         'expect box "Error" "can\'t read track file"', "answer ok"])


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
