#!/usr/bin/env python3
"""cmake --install into a scratch folder: each edition's programs, its icon and a valid menu
entry naming both, and the demo data, land where desktops and the program look for them.

Usage: test_install.py BUILD_DIR SOURCE_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

BUILD_DIR, SOURCE_DIR = sys.argv[1], sys.argv[2]


def editions():
    """The editions that have a menu entry: resources/<edition>/<edition>.desktop."""
    root = os.path.join(SOURCE_DIR, "resources")
    return sorted(name for name in os.listdir(root)
                  if os.path.isfile(os.path.join(root, name, name + ".desktop")))


def entry_keys(path):
    keys = {}
    with open(path, encoding="utf-8") as entry:
        for line in entry:
            if "=" in line and not line.startswith("#"):
                key, value = line.rstrip("\n").split("=", 1)
                keys[key] = value
    return keys


class Install(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="install-")
        env = dict(os.environ, DESTDIR=cls.scratch)
        cls.result = subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", "/usr"],
                                    env=env, capture_output=True, text=True)
        cls.prefix = os.path.join(cls.scratch, "usr")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch)

    def installed(self, *parts):
        return os.path.join(self.prefix, *parts)

    def test_install_succeeds(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)

    def test_both_editions_have_their_entries(self):
        self.assertEqual(editions(), ["rovina2", "vela5"])

    def test_each_edition_has_programs_icon_and_a_valid_entry(self):
        for edition in editions():
            with self.subTest(edition=edition):
                for program in (edition, edition + "-script"):
                    self.assertTrue(os.access(self.installed("bin", program), os.X_OK), program)
                entry = self.installed("share", "applications", edition + ".desktop")
                validated = subprocess.run(["desktop-file-validate", entry],
                                           capture_output=True, text=True)
                self.assertEqual(validated.returncode, 0, validated.stdout + validated.stderr)
                self.assertEqual(validated.stdout + validated.stderr, "")
                keys = entry_keys(entry)
                self.assertTrue(os.access(self.installed("bin", keys["Exec"].split()[0]),
                                          os.X_OK), keys["Exec"])
                # A file manager opens maps and shapefile sets with it, one file a start.
                self.assertEqual(keys["Exec"].split()[1:], ["%f"])
                self.assertIn("image/bmp", keys["MimeType"].split(";"))
                icon = self.installed("share", "icons", "hicolor", "scalable", "apps",
                                      keys["Icon"] + ".svg")
                self.assertEqual(ElementTree.parse(icon).getroot().tag,
                                 "{http://www.w3.org/2000/svg}svg")

    def test_demo_data_is_installed_whole(self):
        demo = os.path.join(SOURCE_DIR, "data", "demo")
        names = sorted(os.listdir(demo))
        self.assertIn("track.nmea", names)
        for name in names:
            with self.subTest(name=name):
                with open(os.path.join(demo, name), "rb") as source, \
                        open(self.installed("share", "movingmap", name), "rb") as copy:
                    self.assertEqual(source.read(), copy.read())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
