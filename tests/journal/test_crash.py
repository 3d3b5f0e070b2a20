"""The program killed with SIGKILL at random moments while it samples, 24 times: each time the
journal it leaves is a whole autolog file that "--recover" loads, holding exactly the samples
of the fixes the program had finished with and at most one more, the same samples an
uninterrupted run takes.

Every poll decodes one fix (feed.py), and the transcript line of a poll is written and flushed
before its fix is handled, so n poll lines mean that fixes 1 to n - 1 were handled whole: with
a sample every 10th fix, the journal must hold at least (n - 1) // 10 samples and at most n // 10.

The kill comes when the test has read a random number of poll lines, not after a time, so the
run is still going however fast the machine and its file system are: the program can be at
most a full pipe ahead of the test, as its transcript writes wait for the test to read them.

usage: test_crash.py VELA5_SCRIPT"""

import fcntl
import glob
import os
import random
import shutil
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import feed  # noqa: E402
import runs  # noqa: E402

PROGRAM = None
RUNS = 24
# The kill comes after the first sample (the 11th poll line) and at most this many poll lines
# later: about a second of sampling on a disk, where each sample waits for its flush.
KILL_SPREAD = 2000
# The transcript's pipe, and what the test's reader takes from it at once: the program is at
# most this far ahead of the poll line that triggers the kill.
PIPE_BYTES = 65536
READ_BYTES = 8192
AHEAD = (PIPE_BYTES + READ_BYTES) // len(b"poll COM1 200\n")
# Enough fixes that every killed run is still polling when the kill comes.
FIXES = 10000
assert 11 + KILL_SPREAD + AHEAD < FIXES - 10
F_SETPIPE_SZ = getattr(fcntl, "F_SETPIPE_SZ", 1031)


class CrashTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = feed.work_folder("journal-crash-", FIXES)
        with open(os.path.join(cls.work, "sample.script"), "w") as out:
            out.write(feed.sampling_script("feed.nmea", FIXES - 10))
        # The samples of a run that is not interrupted, from its journal kept at its clean end.
        state = os.path.join(cls.work, "reference")
        subprocess.run([PROGRAM, "sample.script"], cwd=cls.work, env=runs.environment(state),
                       stdout=subprocess.DEVNULL, check=True, timeout=300)
        kept = glob.glob(os.path.join(state, "movingmap", "vela5-autolog-*.txt"))
        assert len(kept) == 1, kept
        with open(kept[0]) as f:
            cls.reference = feed.parse_autolog(f.read())
        assert len(cls.reference) == (FIXES - 10) // 10, len(cls.reference)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def kill_while_sampling(self, state, kill_at):
        """Starts the sampling run and kills it when its `kill_at`-th poll line has been read;
        the number of poll lines it wrote."""
        reading, writing = os.pipe()
        fcntl.fcntl(writing, F_SETPIPE_SZ, PIPE_BYTES)
        process = subprocess.Popen([PROGRAM, "sample.script"], cwd=self.work,
                                   env=runs.environment(state), stdout=writing,
                                   stderr=subprocess.DEVNULL)
        os.close(writing)
        polls = 0
        with open(reading, "rb", buffering=READ_BYTES) as transcript:
            for line in transcript:
                if line.startswith(b"poll COM1 200"):
                    polls += 1
                    if polls == kill_at:
                        process.send_signal(signal.SIGKILL)
        process.wait()
        self.assertEqual(process.returncode, -signal.SIGKILL, "the run ended before the kill")
        return polls

    def test_killed_runs_lose_at_most_the_last_sample(self):
        generator = random.Random(16)
        shortest = None
        for run in range(RUNS):
            with self.subTest(run=run):
                state = os.path.join(self.work, "run%d" % run)
                polls = self.kill_while_sampling(state, generator.randint(11, 11 + KILL_SPREAD))
                live = os.path.join(state, "movingmap", "vela5-autolog.txt")
                with open(live) as f:
                    journal = feed.parse_autolog(f.read())
                self.assertGreaterEqual(len(journal), (polls - 1) // 10, "a handled sample is missing")
                self.assertLessEqual(len(journal), polls // 10)
                self.assertEqual(journal, self.reference[:len(journal)])
                shortest = len(journal) if shortest is None else min(shortest, len(journal))

                # The next start with --recover keeps the journal under its dated name and
                # loads it as the autolog's load loads a file.
                with open(os.path.join(self.work, "recover.script"), "w") as out:
                    out.write("answer ok\n"
                              'expect box "points read" "%d"\n'
                              "answer ok\n"
                              "expect logCount=%d\n" % (len(journal), len(journal)))
                recovered = subprocess.run([PROGRAM, "--recover", "recover.script"],
                                           cwd=self.work, env=runs.environment(state),
                                           capture_output=True, timeout=60)
                self.assertEqual(recovered.returncode, 0, recovered.stderr.decode())
        print("%d kills; the shortest journal held %d samples" % (RUNS, shortest))


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
