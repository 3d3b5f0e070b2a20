#!/usr/bin/env python3
"""cmake --install into a scratch folder: each edition's programs, its icon and a valid menu
entry naming both, and the demo data, land where desktops and the program look for them; the
programs start without PROJ and libtiff, and find the module that holds them once a map needs it.

Usage: test_install.py BUILD_DIR SOURCE_DIR [EMULATOR...]
(EMULATOR: on a cross build, the command that runs the target's programs)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

BUILD_DIR, SOURCE_DIR, EMULATOR = sys.argv[1], sys.argv[2], sys.argv[3:]

# WGS 84 / UTM zone 18N as ArcGIS and QGIS write it into a .prj.
UTM_18N_PRJ = ('PROJCS["WGS_1984_UTM_Zone_18N",GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",'
               'SPHEROID["WGS_1984",6378137.0,298.257223563]],PRIMEM["Greenwich",0.0],'
               'UNIT["Degree",0.0174532925199433]],PROJECTION["Transverse_Mercator"],'
               'PARAMETER["False_Easting",500000.0],PARAMETER["False_Northing",0.0],'
               'PARAMETER["Central_Meridian",-75.0],PARAMETER["Scale_Factor",0.9996],'
               'PARAMETER["Latitude_Of_Origin",0.0],UNIT["Meter",1.0]]')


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

    def test_the_tile_type_the_entry_names_is_known_with_the_types_installed(self):
        # A scratch database of the system's types and those installed: a type the entry
        # names that neither defines makes no file manager offer the program.
        scratch = os.path.join(self.scratch, "mime")
        os.makedirs(os.path.join(scratch, "packages"), exist_ok=True)
        system = "/usr/share/mime/packages/freedesktop.org.xml"
        if not os.path.isfile(system):
            self.skipTest("shared-mime-info is not installed")
        shutil.copy(system, os.path.join(scratch, "packages"))
        ours = self.installed("share", "mime", "packages")
        for name in sorted(os.listdir(ours)) if os.path.isdir(ours) else []:
            shutil.copy(os.path.join(ours, name), os.path.join(scratch, "packages"))
        built = subprocess.run(["update-mime-database", scratch], capture_output=True,
                               text=True)
        self.assertEqual(built.returncode, 0, built.stderr)
        with open(os.path.join(scratch, "types"), encoding="utf-8") as listed:
            known = set(listed.read().split())
        with open(os.path.join(scratch, "globs2"), encoding="utf-8") as listed:
            globs = [line.strip().split(":")[1:3] for line in listed if not line.startswith("#")]
        with open(os.path.join(scratch, "subclasses"), encoding="utf-8") as listed:
            parents = [line.split() for line in listed]
        for edition in editions():
            with self.subTest(edition=edition):
                entry = self.installed("share", "applications", edition + ".desktop")
                types = [t for t in entry_keys(entry)["MimeType"].split(";") if t]
                # vela5 opens MBTiles and GeoPackages by their name; rovina2 opens no tiles.
                for tiles in ("application/x-mbtiles", "application/geopackage+sqlite3"):
                    self.assertEqual(tiles in types, edition == "vela5")
        for tiles, pattern in (("application/x-mbtiles", "*.mbtiles"),
                               ("application/geopackage+sqlite3", "*.gpkg")):
            self.assertTrue(tiles in known)
            self.assertIn([tiles, pattern], globs)
            self.assertIn([tiles, "application/vnd.sqlite3"], parents)

    def test_demo_data_is_installed_whole(self):
        demo = os.path.join(SOURCE_DIR, "data", "demo")
        names = sorted(os.listdir(demo))
        self.assertIn("track.nmea", names)
        for name in names:
            with self.subTest(name=name):
                with open(os.path.join(demo, name), "rb") as source, \
                        open(self.installed("share", "movingmap", name), "rb") as copy:
                    self.assertEqual(source.read(), copy.read())

    def test_programs_start_without_proj_and_libtiff(self):
        for edition in editions():
            for program in (edition, edition + "-script"):
                with self.subTest(program=program):
                    dynamic = subprocess.run(["readelf", "-d", self.installed("bin", program)],
                                             capture_output=True, text=True)
                    self.assertEqual(dynamic.returncode, 0, dynamic.stderr)
                    needed = [line for line in dynamic.stdout.splitlines() if "(NEEDED)" in line]
                    self.assertTrue(any("libQt6Core" in line for line in needed), needed)
                    for library in ("libproj", "libgeotiff", "libtiff"):
                        self.assertFalse(any(library in line for line in needed), needed)

    def test_a_projected_map_loads_through_the_installed_module(self):
        # A UTM world file and its .prj: the calibration needs PROJ, which only the module
        # under the installed lib/movingmap holds (the installed programs' run path names no
        # other place). Without it the world file is refused with a box the script leaves
        # unanswered, and the run fails.
        folder = tempfile.mkdtemp(prefix="install-map-")
        self.addCleanup(shutil.rmtree, folder)
        shutil.copy(os.path.join(SOURCE_DIR, "tests", "scenarios", "data", "small_map.bmp"),
                    os.path.join(folder, "map.bmp"))
        with open(os.path.join(folder, "map.wld"), "w", encoding="ascii") as world:
            world.write("10\n0\n0\n-10\n498725\n4507995\n")
        with open(os.path.join(folder, "map.prj"), "w", encoding="ascii") as prj:
            prj.write(UTM_18N_PRJ)
        with open(os.path.join(folder, "load.script"), "w", encoding="ascii") as script:
            script.write("screen 240 320\nanswer ok\ncommand 40006\nfile map.bmp\n"
                         "file map.wld\nexpect mapLoaded=1 calibrationPath=map.wld\n")
        env = dict(os.environ, XDG_STATE_HOME=os.path.join(folder, "state"))
        run = subprocess.run(EMULATOR + [self.installed("bin", "vela5-script"), "load.script"],
                             cwd=folder, env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
