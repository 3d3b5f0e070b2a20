#!/usr/bin/env python3
"""Set > Keep settings under both editions' script front ends ("settings saved"): the choices of
one run come back at the next start and Go opens the kept port with the kept line; without the
item, without "settings saved" and with --defaults every start is at the defaults, and
--defaults leaves the file as it was; a file with a bad value gives one warning and the
defaults; a kept map that is gone is skipped.

Usage: test_kept_settings.py VELA5_SCRIPT ROVINA2_SCRIPT SOURCE_DIR"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

VELA5, ROVINA2, SOURCE_DIR = sys.argv[1:4]
DEMO = os.path.join(SOURCE_DIR, "data", "demo")
EDITIONS = {"vela5": VELA5, "rovina2": ROVINA2}
FIX = "$GPGGA,161229.487,3723.2475,N,12158.3416,W,1,07,1.0,9.0,M,,,,0000*18\\r\\n"
DEFAULTS = ["baudRate=4800", "dataBits=8", "parity=0", "zoom=1", "gpsPort=0", "keepSettings=0"]
SHOWN = "dump baudRate dataBits parity zoom gpsPort keepSettings"
# Turns Keep settings on and sets COM 3, 9600, 7E1 and zoom x2; the script's end closes it.
CHOOSE = ['port 3 bytes "%s" repeat' % FIX, "answer ok", 'menu "Set" "Keep settings"',
          'menu "Set" "Com" "3"', 'menu "Set" "Baud" "9600"', 'menu "Set" "Parity" "7E1"',
          'menu "Tools" "x2"']
NEW_SURFACE = {"vela5": "No image file loaded. Creating new empty 2048 wide image",
               "rovina2": "No image file loaded. Creating new empty 2048x2048 image"}
CHOSEN = ["baudRate=9600", "dataBits=7", "parity=2", "zoom=0.5", "gpsPort=3", "keepSettings=1"]


class KeptSettings(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="kept-settings-")
        for name in ("home.bmp", "home.ndx"):
            shutil.copy(os.path.join(DEMO, name), self.work)
        self.config = os.path.join(self.work, "config")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def kept_file(self, edition):
        return os.path.join(self.config, "movingmap", edition + ".settings")

    def run_script(self, edition, lines, *options):
        with open(os.path.join(self.work, "run.script"), "w") as out:
            out.write("\n".join(lines) + "\n")
        env = dict(os.environ, XDG_CONFIG_HOME=self.config,
                   XDG_STATE_HOME=os.path.join(self.work, "state"))
        result = subprocess.run([EDITIONS[edition], *options, "run.script"], cwd=self.work,
                                env=env, capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr)
        return result.stdout.splitlines()

    def fields(self, lines):
        return [line for line in lines if "=" in line and not line.startswith(("> ", "box "))]

    def start(self, edition, *options, saved=True):
        """A start that only shows what it started with."""
        lines = ["settings saved"] if saved else []
        lines += ['port 3 bytes "%s" repeat' % FIX, "answer ok", SHOWN]
        return self.fields(self.run_script(edition, lines, *options))

    def test_the_choices_come_back_and_go_opens_the_kept_port_with_the_kept_line(self):
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                self.run_script(edition, ["settings saved"] + CHOOSE)
                self.assertTrue(os.path.exists(self.kept_file(edition)))
                lines = self.run_script(edition, [
                    "settings saved", 'port 3 bytes "%s" repeat' % FIX, "answer ok", SHOWN,
                    'menu "Go"', "answer ok", "expect line 3 9600 7E1", "run 2"])
                self.assertEqual(self.fields(lines), CHOSEN)
                self.assertIn("poll COM3 200", lines)

    def test_every_start_is_at_the_defaults_unless_kept(self):
        # (what the first run does, how the second starts)
        cases = [
            ("Keep settings never turned on", ["settings saved"] + [
                line for line in CHOOSE if "Keep settings" not in line], ()),
            ("the script does not ask for them", CHOOSE, ()),
            ("kept, then turned off again", ["settings saved"] + CHOOSE +
             ['menu "Set" "Keep settings"'], ()),
            ("kept, the next start with --defaults", ["settings saved"] + CHOOSE,
             ("--defaults",)),
        ]
        for edition in EDITIONS:
            for what, first, options in cases:
                with self.subTest(edition=edition, case=what):
                    shutil.rmtree(self.config, ignore_errors=True)
                    self.run_script(edition, first)
                    # Only a run that keeps them leaves the file.
                    self.assertEqual(os.path.exists(self.kept_file(edition)), bool(options))
                    self.assertEqual(self.start(edition, *options), DEFAULTS)

    def test_defaults_keeps_the_file_as_it_was(self):
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                self.run_script(edition, ["settings saved"] + CHOOSE)
                with open(self.kept_file(edition), "rb") as kept:
                    before = kept.read()
                # A run at the defaults that changes choices, and even turns the item off.
                self.run_script(edition, ["settings saved", "answer ok",
                                          'menu "Set" "Baud" "19200"',
                                          'menu "Set" "Keep settings"'], "--defaults")
                with open(self.kept_file(edition), "rb") as kept:
                    self.assertEqual(kept.read(), before)
                self.assertEqual(self.start(edition), CHOSEN)

    def test_a_bad_file_gives_one_warning_and_the_defaults(self):
        # (file bytes, the line the warning names)
        cases = [
            (b"baud 9600\nbaud 1234\n", "baud 1234"),
            (b"zoom 3\n", "zoom 3"),
            (b"baud 9600\ncolour red\n", "colour red"),
            (b"port 10\n", "port 10"),
            (b"map /a.bmp\nmap /b.bmp\n", "map /b.bmp"),
            (b"baud\n", "baud"),
        ]
        for edition in EDITIONS:
            for text, named in cases:
                with self.subTest(edition=edition, text=text):
                    os.makedirs(os.path.dirname(self.kept_file(edition)), exist_ok=True)
                    with open(self.kept_file(edition), "wb") as kept:
                        kept.write(text)
                    lines = self.run_script(edition, [
                        "settings saved", "answer ok",
                        'expect box "Error" "kept settings not used, at \\"%s\\": the '
                        'defaults are used"' % named, "answer ok", SHOWN])
                    boxes = [line for line in lines if line.startswith("box ")]
                    self.assertEqual(len(boxes), 2, lines)  # the driving warning, then one
                    self.assertEqual(self.fields(lines), DEFAULTS)

    def test_a_kept_map_comes_back_and_one_that_is_gone_is_skipped(self):
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                self.run_script(edition, [
                    "settings saved", "answer ok", 'menu "Set" "Keep settings"',
                    'menu "File" "Load"', "file home.bmp", "file home.ndx",
                    'menu "Set" "Baud" "9600"'])
                shown = ["settings saved", "answer ok",
                         "dump mapLoaded mapImagePath calibrationPath baudRate"]
                # Kept whole, for a start in another working directory.
                image = os.path.join(os.path.realpath(self.work), "home.bmp")
                calibration = os.path.join(os.path.realpath(self.work), "home.ndx")
                self.assertEqual(self.fields(self.run_script(edition, shown)), [
                    "mapLoaded=1", "mapImagePath=" + image, "calibrationPath=" + calibration,
                    "baudRate=9600"])
                os.rename(os.path.join(self.work, "home.bmp"),
                          os.path.join(self.work, "moved.bmp"))
                lines = self.run_script(edition, shown)
                self.assertEqual([line for line in lines if line.startswith("box ")],
                                 [lines[0]] if lines[0].startswith("box ") else [], lines)
                self.assertEqual(self.fields(lines), [
                    "mapLoaded=0", "mapImagePath=" + image, "calibrationPath=home.ndx",
                    "baudRate=9600"])
                os.rename(os.path.join(self.work, "moved.bmp"),
                          os.path.join(self.work, "home.bmp"))
                shutil.rmtree(self.config)

    def test_kept_layers_make_their_surface_again(self):
        data = os.path.join(SOURCE_DIR, "tests", "scenarios", "data")
        for extension in ("shp", "shx", "dbf"):
            shutil.copy(os.path.join(data, "roads." + extension), self.work)
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                self.run_script(edition, [
                    "settings saved", "answer ok", 'menu "Set" "Keep settings"',
                    'menu "Tools" "Shape" "pen size" "4"', 'menu "Tools" "Shape" "load"',
                    "dialog press 6", "file roads.shp", "answer ok"])
                # The layer is loaded again, with the load's own box for the new surface.
                lines = self.run_script(edition, [
                    "settings saved", "answer ok",
                    'expect box "Shapefile" "%s"' % NEW_SURFACE[edition], "answer ok", "dump mapLoaded generatedMap penSize imageWidth"])
                self.assertEqual(self.fields(lines), [
                    "mapLoaded=1", "generatedMap=1", "penSize=4", "imageWidth=2048"], lines)
                shutil.rmtree(self.config)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
