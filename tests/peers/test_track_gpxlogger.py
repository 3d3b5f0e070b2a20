"""The track recorder beside gpsd's gpxlogger on the same receiver's sentences: gpsfake feeds
a log of 60 fixes (GGA and RMC, a second apart, north, south, east and west) to a real gpsd
with gpxlogger as its client, and the program reads the same sentences on a scripted port, one
fix a poll. Both keep every fix (the program's "every 1 s", gpxlogger's every report), so both
files must hold the same points: positions within 1e-6 degrees, the same UTC times.

gpsfake runs with -i and the test presses Enter for each sentence once gpsd has opened the
device for gpxlogger; the test then waits (up to a bound) until gpxlogger has written them.

usage: test_track_gpxlogger.py VELA5_SCRIPT"""

import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "journal"))
import track_feed  # noqa: E402
from gpsbabel_track import free_port, require_tool  # noqa: E402
from test_gpsd_gpsfake import device_active, stop, wait_for_first_prompt  # noqa: E402

PROGRAM = None
FIXES = 60
START = 6 * 3600
WAIT_SECONDS = 60


def where(i):
    # A quarter of the fixes in each hemisphere pair, the minutes moving by about 11 m.
    lat = (48.1 if i < FIXES // 2 else -33.9) + 0.0001 * i
    lon = (11.5 if i % 2 else -70.6) + 0.00013 * i
    return lat, lon


def gpx_points(text):
    return [(float(a), float(b), t) for a, b, t in
            re.findall(r'<trkpt lat="([^"]+)" lon="([^"]+)">.*?<time>([^<]+)</time>', text, re.S)]


class BesideGpxlogger(unittest.TestCase):
    def test_the_same_points_as_gpxlogger(self):
        path = os.environ.get("PATH", "/usr/bin:/bin") + ":/usr/sbin"
        gpsfake = require_tool("gpsfake", "gpsd-clients", path)
        gpxlogger = require_tool("gpxlogger", "gpsd-clients", path)
        require_tool("gpsd", "gpsd", path)
        with tempfile.TemporaryDirectory(prefix="peer-gpxlogger-") as work:
            # Every fix alone in an epoch; a last one only ends the epoch before it for gpsd.
            blocks = [track_feed.block(START + i, *where(i)) for i in range(FIXES + 1)]
            sentences = [s + "\r\n" for b in blocks for s in b.rstrip(" ").split("\r\n") if s]
            with open(os.path.join(work, "log.nmea"), "w") as out:
                out.writelines(sentences)
            theirs = self.gpxlogger_points(work, gpsfake, gpxlogger, len(sentences), path)
            ours = self.our_points(work, blocks[:FIXES])

        self.assertEqual(len(ours), FIXES)
        # gpxlogger may have the last fix, which only ends the epoch before it, too.
        self.assertGreaterEqual(len(theirs), FIXES, theirs)
        for i, ((lat, lon, t), (their_lat, their_lon, their_t)) in enumerate(zip(ours, theirs)):
            with self.subTest(fix=i):
                self.assertAlmostEqual(lat, their_lat, delta=1e-6)
                self.assertAlmostEqual(lon, their_lon, delta=1e-6)
                # gpxlogger writes milliseconds; the fixes fall on whole seconds.
                self.assertEqual(t, their_t.replace(".000Z", "Z"))
        print("%d fixes: the same points as gpxlogger's" % FIXES)

    def gpxlogger_points(self, work, gpsfake, gpxlogger, count, path):
        port = free_port()
        env = dict(os.environ, PATH=path, TMPDIR=work)
        output = os.path.join(work, "gpxlogger.gpx")
        with open(os.path.join(work, "gpsfake.err"), "w+b") as errors:
            feeder = subprocess.Popen([gpsfake, "-i", "-1", "-q", "-P", str(port), "log.nmea"],
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                      stderr=errors, cwd=work, env=env, start_new_session=True)
            logger = None
            try:
                wait_for_first_prompt(feeder, errors)
                logger = subprocess.Popen([gpxlogger, "-e", "sockets", "-f", output,
                                           "127.0.0.1:%d" % port], cwd=work, env=env,
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                deadline = time.monotonic() + WAIT_SECONDS
                while not device_active(port):
                    self.assertLess(time.monotonic(), deadline, "gpsd never opened the device")
                    time.sleep(0.2)
                for _ in range(count):
                    feeder.stdin.write(b"\n")
                    feeder.stdin.flush()
                    time.sleep(0.02)
                while self.written(output) < FIXES and time.monotonic() < deadline:
                    time.sleep(0.2)
            finally:
                if logger is not None:
                    logger.send_signal(signal.SIGINT)  # it closes its file on this
                    logger.wait(timeout=10)
                stop(feeder, port)
                feeder.stdin.close()
                feeder.stdout.close()
        with open(output) as f:
            return gpx_points(f.read())

    @staticmethod
    def written(path):
        try:
            with open(path) as f:
                return f.read().count("<trkpt")
        except OSError:
            return 0

    def our_points(self, work, blocks):
        fixes = "".join(blocks).replace("\r", "\\r").replace("\n", "\\n")
        with open(os.path.join(work, "run.script"), "w") as out:
            out.write("\n".join(['port 1 bytes "%s"' % fixes, "answer ok",
                                 'menu "Set" "Com" "1"', 'menu "Go"', "answer ok"] +
                                ["key space"] * (FIXES + 2)) + "\n")
        state = os.path.join(work, "state")
        run = subprocess.run([PROGRAM, "run.script"], cwd=work, capture_output=True, text=True,
                             env=dict(os.environ, XDG_STATE_HOME=state), timeout=120)
        self.assertEqual(run.returncode, 0, run.stdout[-2000:] + run.stderr)
        files = track_feed.track_files(state)
        self.assertEqual(len(files), 1, files)
        with open(files[0]) as f:
            return gpx_points(f.read())


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
