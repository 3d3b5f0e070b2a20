"""Writes cut short by a disk that fills up, as a power cut cuts them: the program samples onto
a tiny file system that holds its state folder and the files it saves. The journal stops
between records, the person is told so once, and it still loads with "--recover"; the saves
that no longer fit fail with the usual message and leave the files saved before whole and
loadable.

The tiny file system is a 64 KiB tmpfs mounted for the test when it runs as root; otherwise a
file-size limit of 64 KiB (RLIMIT_FSIZE) on the program makes its writes fail the same way. The
test prints which.

usage: test_full_disk.py VELA5_SCRIPT"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import feed  # noqa: E402
import runs  # noqa: E402

SAVE = """menu "Tools" "Autolog" "save"
dialog press 6
file {name}
expect box "Error" "can't write autolog file"
answer ok
"""


JOURNAL_FAILS = 'expect box "journal" "can\'t write journal in {folder}"\n'


class FullDiskTest(runs.TinyDiskTest):
    PREFIX = "journal-full-"
    FIXES = 40000  # 4000 samples: about 100 KB of journal, more than the disk holds

    def state_folder(self):
        return os.path.join(self.state, "movingmap") + "/"

    def test_the_journal_and_the_saved_files_outlive_a_full_disk(self):
        # Files saved while there was room: a short track in both forms.
        older = "4:60009,80.225014,12.985008,60019,80.225037,12.985019,60029,80.225052,12.985028,"
        with open(os.path.join(self.disk, "saved.txt"), "w") as out:
            out.write(older)
        self.run_program('answer ok\nmenu "Tools" "Autolog" "load"\nanswer ok\ndialog press 6\n'
                         "file disk/saved.txt\nanswer ok\n"
                         'menu "Tools" "Autolog" "save"\ndialog press 6\nfile disk/saved.gpx\n')
        with open(os.path.join(self.disk, "saved.gpx")) as f:
            older_gpx = f.read()
        for name in os.listdir(os.path.join(self.disk, "state", "movingmap")):
            os.remove(os.path.join(self.disk, "state", "movingmap", name))

        # Sampling until the disk is full, then saves that cannot fit.
        # The track recorder paused: the journal alone fills the disk. The person is told once
        # that the journal is no longer written.
        script = feed.sampling_script("feed.nmea", self.FIXES - 10).replace(
            'menu "Go"', 'menu Tools Track rec pause\nmenu "Go"', 1)
        script += JOURNAL_FAILS.format(folder=self.state_folder()) + "answer ok\n"
        script += SAVE.format(name="disk/saved.txt") + SAVE.format(name="disk/saved.gpx")
        self.run_program(script, full=True)

        with open(os.path.join(self.disk, "saved.txt")) as f:
            self.assertEqual(f.read(), older)
        with open(os.path.join(self.disk, "saved.gpx")) as f:
            self.assertEqual(f.read(), older_gpx)
        kept = [n for n in os.listdir(os.path.join(self.disk, "state", "movingmap"))
                if n.startswith("vela5-autolog-")]
        self.assertEqual(len(kept), 1, kept)
        with open(os.path.join(self.disk, "state", "movingmap", kept[0])) as f:
            journal = feed.parse_autolog(f.read())
        print("the journal held %d samples when the disk was full" % len(journal))
        self.assertGreater(len(journal), 1000, "the journal filled the disk")
        self.assertLess(len(journal), (self.FIXES - 10) // 10, "the disk never filled")
        expected = [("%d" % (60000 + (10 * (i + 1) - 1) // 60 * 100 + (10 * (i + 1) - 1) % 60),)
                    for i in range(3)]
        self.assertEqual([r[:1] for r in journal[:3]], expected)

        # Both load: the journal through --recover, the old files as they always did.
        # On the tmpfs, still full, the recovered log finds no room for its new journal.
        still_full = ("run idle\n" + JOURNAL_FAILS.format(folder=self.state_folder()) +
                      "answer ok\n")
        self.run_program('answer ok\nexpect box "points read" "%d"\nanswer ok\n' % len(journal) +
                         (still_full if self.mounted else "") +
                         'menu "Tools" "Autolog" "load"\nanswer ok\ndialog press 6\n'
                         'file disk/saved.txt\nexpect box "points read" "3"\nanswer ok\n'
                         'menu "Tools" "Autolog" "load"\nanswer ok\ndialog press 6\n'
                         'file disk/saved.gpx\nexpect box "points read" "3"\nanswer ok\n'
                         "expect logCount=3\n", "--recover")


if __name__ == "__main__":
    runs.PROGRAM = sys.argv.pop(1)
    unittest.main()
