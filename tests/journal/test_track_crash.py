"""The track recorder killed with SIGKILL at random poll counts, 24 times, while it records a
fix a second on the demo map: each time the track file holds every fix the program had
finished with and at most one more, the same points as an uninterrupted run, and after the next
start with "--recover" it is whole GPX (xmllint), every point read by GPSBabel and by OGR.
Then files cut at every byte of their last point, as a power cut in the middle of a write
leaves them: the next start keeps each up to its last whole point and closes it.

Every poll decodes one fix (feed.py) and its transcript line is flushed before the fix is
handled, so n poll lines mean that fixes 1 to n - 1 were handled whole.

The kill comes when the test has read a random number of poll lines, and the transcript goes
through a pipe of one page, so the program is at most that page and the test's read buffer
ahead of the line that triggers the kill: the run is still recording when the kill comes,
however fast the machine and its file system are and however slow the test is.

usage: test_track_crash.py VELA5_SCRIPT"""

import fcntl
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import feed  # noqa: E402
import runs  # noqa: E402
import track_feed  # noqa: E402
import track_peers  # noqa: E402

PROGRAM = None
RUNS = 24
FIXES = 3000
# The transcript's pipe (one page) and what the test reads from it at once: the program is at
# most this far ahead of the poll line that triggers the kill, so the kill comes before its last
# fix.
PIPE_BYTES = 4096
READ_BYTES = 4096
AHEAD = (PIPE_BYTES + READ_BYTES) // len(b"poll COM1 200\n") + 1
LATEST_KILL = FIXES - 10 - AHEAD - 1
F_SETPIPE_SZ = getattr(fcntl, "F_SETPIPE_SZ", 1031)


class TrackCrashTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = feed.work_folder("track-crash-", FIXES)
        # The autolog off: no journal comes back with --recover, only the track is closed.
        script = feed.sampling_script("feed.nmea", FIXES - 10).replace(
            'menu "Go"', 'menu Tools Autolog off\nmenu "Go"', 1)
        with open(os.path.join(cls.work, "record.script"), "w") as out:
            out.write(script)
        with open(os.path.join(cls.work, "start.script"), "w") as out:
            out.write("answer ok\n")
        state = os.path.join(cls.work, "reference")
        subprocess.run([PROGRAM, "record.script"], cwd=cls.work, env=runs.environment(state),
                       stdout=subprocess.DEVNULL, check=True, timeout=300)
        files = track_feed.track_files(state)
        assert len(files) == 1, files
        with open(files[0]) as f:
            cls.reference = [p for s in track_feed.segments(f.read(), dates=False) for p in s]
        assert len(cls.reference) >= FIXES - 10, len(cls.reference)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def kill_after(self, state, polls):
        """Starts the recording and kills it once `polls` poll lines came; how many came."""
        reading, writing = os.pipe()
        pipe = fcntl.fcntl(writing, F_SETPIPE_SZ, PIPE_BYTES)
        self.assertLessEqual(pipe, PIPE_BYTES, "pages larger than the pipe's bound")
        process = subprocess.Popen([PROGRAM, "record.script"], cwd=self.work,
                                   env=runs.environment(state), stdout=writing,
                                   stderr=subprocess.DEVNULL)
        os.close(writing)
        seen = 0
        with open(reading, "rb", buffering=READ_BYTES) as transcript:
            for line in transcript:
                if line.startswith(b"poll COM1 200"):
                    seen += 1
                    if seen == polls:
                        process.send_signal(signal.SIGKILL)
        process.wait()
        self.assertEqual(process.returncode, -signal.SIGKILL, "the run ended before the kill")
        return seen

    def start(self, state, *options):
        run = subprocess.run([PROGRAM, *options, "start.script"], cwd=self.work,
                             env=runs.environment(state), capture_output=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stdout.decode()[-2000:] + run.stderr.decode())

    def test_killed_runs_lose_at_most_the_last_point(self):
        generator = random.Random(24)
        for run in range(RUNS):
            with self.subTest(run=run):
                state = os.path.join(self.work, "run%d" % run)
                polls = self.kill_after(state, generator.randint(2, LATEST_KILL))
                files = track_feed.track_files(state)
                self.assertEqual(len(files), 1, files)
                with open(files[0]) as f:
                    points = [p for s in track_feed.segments(f.read(), dates=False) for p in s]
                self.assertGreaterEqual(len(points), polls - 1, "a handled fix is missing")
                self.assertLessEqual(len(points), polls)
                self.assertEqual(points, self.reference[:len(points)])

                self.start(state, "--recover")
                self.assertEqual(track_feed.track_files(state), files)
                self.assertTrue(track_peers.well_formed(files[0]))
                self.assertEqual(track_peers.gpsbabel_segments(files[0]), [len(points)])
                self.assertEqual(track_peers.ogr_segments(files[0]), [len(points)])

    def test_files_cut_in_their_last_point_close_after_it(self):
        state = os.path.join(self.work, "reference")
        with open(track_feed.track_files(state)[0], "rb") as f:
            whole = f.read()
        tail = b"  </trkseg>\n </trk>\n</gpx>\n"
        self.assertTrue(whole.endswith(tail))
        body = whole[:-len(tail)]
        # The last two points and the segment break a Go writes before a point.
        last = body.rindex(b"   <trkpt")
        before = body.rindex(b"   <trkpt", 0, last)
        two = body[:before] + b"  </trkseg>\n  <trkseg>\n" + body[before:]
        cut_state = os.path.join(self.work, "cut")
        tracks = os.path.join(cut_state, "movingmap", "tracks")
        os.makedirs(tracks)
        cases = []
        for text, start in ((body, last), (two, two.rindex(b"   <trkpt"))):
            for end in range(start - 24, len(text) + len(tail)):
                cut = (text + tail)[:end]
                # A write lost in part leaves zeros where its pages did not land.
                cases.append((cut, end))
                if end > start + 40:
                    cases.append((cut[:start + 20] + b"\0" * 20 + cut[start + 40:], end))
        for index, (cut, _) in enumerate(cases):
            with open(os.path.join(tracks, "track-20270104-060000-%d.gpx" % (index + 2)), "wb") as f:
                f.write(cut)
        self.start(cut_state)
        for index, (cut, end) in enumerate(cases):
            with self.subTest(case=index, end=end):
                path = os.path.join(tracks, "track-20270104-060000-%d.gpx" % (index + 2))
                with open(path, "rb") as f:
                    closed = f.read()
                self.assertTrue(closed.endswith(tail))
                self.assertTrue(track_peers.well_formed(path))
                kept = closed[:-len(tail)]
                self.assertTrue(cut.startswith(kept) or cut == kept + tail)
                whole_points = len(re.findall(rb"</trkpt>\n", cut.split(b"\0")[0]))
                self.assertEqual(kept.count(b"<trkpt "), whole_points)
        print("%d cut files closed" % len(cases))


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
