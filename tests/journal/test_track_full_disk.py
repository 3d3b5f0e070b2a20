"""The track recorder on a disk that fills up: a tiny file system holds the state folder while
the program records 3000 fixes on the demo map. It says "can't write track file, recording in
memory" once and goes on polling under that message (the poll never waits for the disk); the
file stops between points and, after the next start, is whole GPX with every point it took,
the same points as a run with room.

The tiny file system is a 64 KiB tmpfs mounted for the test when it runs as root; otherwise a
file-size limit of 64 KiB (RLIMIT_FSIZE) on the program makes its writes fail the same way.

usage: test_track_full_disk.py VELA5_SCRIPT"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import feed  # noqa: E402
import runs  # noqa: E402
import track_feed  # noqa: E402
import track_peers  # noqa: E402

MESSAGE = 'box "Error" "can\'t write track file, recording in memory"'


class TrackFullDisk(runs.TinyDiskTest):
    PREFIX = "track-full-"
    FIXES = 3000  # about 300 KB of track, more than the disk holds

    def test_a_full_disk_is_said_once_and_the_file_stays_whole(self):
        record = feed.sampling_script("feed.nmea", self.FIXES - 10).replace(
            'menu "Go"', 'menu Tools Autolog off\nmenu "Go"', 1)
        room = os.path.join(self.work, "room")
        self.run_program(record, state=room)
        with open(track_feed.track_files(room)[0]) as f:
            reference = [p for s in track_feed.segments(f.read(), dates=False) for p in s]

        state = self.state
        out = self.run_program(record + MESSAGE.replace("box", "expect box", 1) +
                               "\nanswer ok\nrun 20\n", full=True)
        self.assertEqual(out.count(MESSAGE), 1)
        # Polls went on while the message was open.
        shown = out.index(MESSAGE)
        self.assertGreater(out[shown:out.index("> answer ok", shown)].count("poll COM1 200"), 100)

        self.run_program("answer ok\n")  # the next start closes the file
        files = track_feed.track_files(state)
        self.assertEqual(len(files), 1, files)
        self.assertTrue(track_peers.well_formed(files[0]))
        with open(files[0]) as f:
            points = [p for s in track_feed.segments(f.read(), dates=False) for p in s]
        print("the track held %d points when the disk was full" % len(points))
        self.assertGreater(len(points), 100)
        self.assertLess(len(points), len(reference))
        self.assertEqual(points, reference[:len(points)])
        self.assertEqual(track_peers.gpsbabel_segments(files[0]), [len(points)])


if __name__ == "__main__":
    runs.PROGRAM = sys.argv.pop(1)
    unittest.main()
