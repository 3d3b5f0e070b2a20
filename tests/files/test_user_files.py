#!/usr/bin/env python3
"""Files as a user picks them in the file dialogs, through vela5-script and rovina2-script: a
FIFO, a device or a folder where a file is due, files larger than their reader can use, an
image whose header claims more pixels than the bitmap memory holds, a BMP stored top down, and
saves onto a link, onto a name of 255 bytes and into a folder the user may not write.

Each script runs in a scratch folder; a run that hangs (a FIFO waited on) fails at its timeout.
Run as root (as CI does), the save into a read-only folder goes without the capabilities that
let root pass permission checks, so root meets the folder's bits as any owner does.

Usage: test_user_files.py VELA5_SCRIPT ROVINA2_SCRIPT SOURCE_DIR
"""
import ctypes
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

VELA5, ROVINA2, SOURCE_DIR = sys.argv[1:4]
DATA = os.path.join(SOURCE_DIR, "tests", "scenarios", "data")
EDITIONS = {"vela5": VELA5, "rovina2": ROVINA2}
# The manual log's buttons differ between the editions.
BUTTONS = {"vela5": {"READ": "1006", "SAVE": "1005"}, "rovina2": {"READ": "1008", "SAVE": "1007"}}
# Root passes every permission check through these capabilities; without them it meets the
# folder's bits as its owner does. Dropped from the bounding set, they are gone after exec.
PR_CAPBSET_DROP = 24
CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER = 1, 2, 3


def as_plain_user():
    """Run a program with no power over permissions: root keeps its id (so the program and its
    libraries stay where it can reach them) but loses the capabilities that bypass them."""
    libc = ctypes.CDLL(None, use_errno=True)
    for capability in (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER):
        if libc.prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0:
            raise OSError(ctypes.get_errno(), "prctl")

# A fix inside small_map.bmp, so that the manual log may open.
GO = """port 1 bytes "$GPGGA,120000.000,1301.8000,N,08004.2000,E,1,08,1.0,10.0,M,,,,0000*31\\r\\n" repeat
answer ok
menu "Set" "Com" "1"
menu "Go"
answer ok
"""

# Every reader given the file X: the map image, the calibration, the autolog, the notebook, and
# the shapefile set whose main file is SHP.shp.
EVERY_READER = GO + """menu "File" "Load"
file {X}
expect box "Error" "can't read file"
answer ok
menu "File" "Load"
file small_map.bmp
file {X}
expect box "Error" "can't read ndx file"
answer ok
menu "Tools" "Autolog" "load"
answer ok
dialog press 6
file {X}
expect box "Error" "can't read autolog file"
answer ok
menu "Tools" "Manlog"
dialog press {READ}
file {X}
expect box "Error" "can't read log file"
answer ok
dialog press ok
menu "Tools" "Shape" "load"
dialog press 6
file {SHP}.shp
expect box "Error" "can't read shape files"
answer ok
"""


def run_bmp(width, height):
    """A BMP of 8-bit indexes stored as run lengths, claiming `width` x `height` pixels, whose
    codes end the bitmap at once: 1080 bytes, whatever it claims."""
    codes = b"\x00\x01"
    offset = 14 + 40 + 256 * 4
    header = struct.pack("<2sIHHI", b"BM", offset + len(codes), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, len(codes), 0, 0, 256, 0)
    palette = b"".join(struct.pack("<I", i * 0x010101) for i in range(256))
    return header + info + palette + codes


def rgb_bmp(width, height, top_down):
    """A 24-bit BMP whose pixel (x, y), counted from the top row, is (10 x, 60 y, 200)."""
    rows = []
    for y in range(height):
        row = b"".join(bytes([200, 60 * y, 10 * x]) for x in range(width))  # stored B, G, R
        rows.append(row + b"\0" * (-len(row) % 4))
    pixels = b"".join(rows if top_down else reversed(rows))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, 24, 0,
                       len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


class UserFiles(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="user-files-")
        for name in ("small_map.bmp", "small_map.ndx", "roads.shp", "roads.shx", "roads.dbf"):
            shutil.copy(os.path.join(DATA, name), self.scratch)

    def tearDown(self):
        for top, folders, _ in os.walk(self.scratch):
            for folder in folders:
                os.chmod(os.path.join(top, folder), 0o755)
        shutil.rmtree(self.scratch)

    def path(self, name):
        return os.path.join(self.scratch, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as out:
            out.write(data)

    def run_script(self, edition, text, plain_user=False, **words):
        for key, value in {**BUTTONS[edition], **words}.items():
            text = text.replace("{" + key + "}", value)
        self.write("test.script", text.encode())
        drop = as_plain_user if plain_user and os.geteuid() == 0 else None
        try:
            run = subprocess.run([EDITIONS[edition], "test.script"], cwd=self.scratch,
                                 capture_output=True, text=True, timeout=30, preexec_fn=drop)
        except subprocess.TimeoutExpired:
            self.fail(f"{edition}: the program hung")
        self.assertEqual(run.returncode, 0, f"{edition}:\n{run.stdout}{run.stderr}")
        return run.stdout

    def test_no_reader_waits_on_or_takes_what_is_no_regular_file(self):
        os.mkfifo(self.path("pipe"))
        os.mkfifo(self.path("pipe.shp"))
        os.mkdir(self.path("folder"))
        os.mkdir(self.path("folder.shp"))
        os.symlink("/dev/zero", self.path("device"))
        os.symlink("/dev/zero", self.path("device.shp"))
        # A set whose index alone is a FIFO.
        shutil.copy(self.path("roads.shp"), self.path("halfpipe.shp"))
        shutil.copy(self.path("roads.dbf"), self.path("halfpipe.dbf"))
        os.mkfifo(self.path("halfpipe.shx"))
        # A set whose coordinate system (.prj) is a FIFO: told as a .prj that cannot be read,
        # and drawn as a set without one.
        for extension in ("shp", "shx", "dbf"):
            shutil.copy(self.path("roads." + extension), self.path("prjpipe." + extension))
        os.mkfifo(self.path("prjpipe.prj"))
        without_system = """answer ok
menu "Tools" "Shape" "load"
dialog press 6
file prjpipe.shp
expect box "Shapefile Warning" "Warning! can't read the .prj file: the layer is drawn as if in degrees"
answer ok
answer ok
run 1
expect generatedMap=1 imageWidth=2048 imageHeight=1024
"""
        for edition in EDITIONS:
            for special, shapes in (("pipe", "pipe"), ("folder", "folder"), ("device", "device"),
                                    ("pipe", "halfpipe")):
                with self.subTest(edition=edition, file=special, shapes=shapes):
                    self.run_script(edition, EVERY_READER, X=special, SHP=shapes)
            with self.subTest(edition=edition, file="prjpipe.prj"):
                self.run_script(edition, without_system)

    def test_a_file_larger_than_its_reader_can_use_is_refused_from_its_size(self):
        # 5000 records of three 15-character fields, each with its comma: the most there is.
        record = b"123519.00000000,80.220581000000,12.980398000000,"
        full = b"5001:" + record * 5000
        full += b" " * (100 + 5000 * 48 - len(full))
        self.write("full.txt", full)
        self.write("over.txt", full + b" ")
        # A gibibyte of autolog, sparse: a header, then zeros.
        with open(self.path("huge.txt"), "wb") as huge:
            huge.write(b"5:")
            huge.truncate(1 << 30)
        line = b"0,48,80.0,13.0,64,0,80.1,13.1"
        self.write("padded.ndx", line + b" " * (4096 - len(line)))
        self.write("over.ndx", line + b" " * (4097 - len(line)))
        self.write("notebook.txt", b"n" * 40000)
        script = GO + """menu "Tools" "Autolog" "load"
answer ok
dialog press 6
file full.txt
expect box "points read" "5000"
answer ok
expect logCount=5000
menu "Tools" "Autolog" "load"
answer ok
dialog press 6
file over.txt
expect box "Error" "can't read autolog file"
answer ok
menu "Tools" "Autolog" "load"
answer ok
dialog press 6
file huge.txt
expect box "Error" "can't read autolog file"
answer ok
expect logCount=5000
menu "File" "Load"
file small_map.bmp
file padded.ndx
expect x2=64 lat2=13.1
menu "File" "Load"
file small_map.bmp
file over.ndx
expect box "Error" "can't read ndx file"
answer ok
menu "Tools" "Manlog"
dialog press {READ}
file notebook.txt
expect box "Error" "can't read log file"
answer ok
dialog press ok
"""
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                self.run_script(edition, script)

    def test_an_image_the_bitmap_memory_cannot_hold_is_refused_from_its_header(self):
        # Decoded, 16384 x 16384 pixels take 1 GiB at 32 bits a pixel; 4096 x 4096 take 64 MiB.
        self.write("claims_16384.bmp", run_bmp(16384, 16384))
        self.write("claims_4096.bmp", run_bmp(4096, 4096))
        self.assertEqual(os.path.getsize(self.path("claims_16384.bmp")), 1080)
        # vela5 says how to make a tiled map of it; rovina2 reads it as any bitmap it cannot.
        refusals = {"vela5": "the image is 16384 x 16384 pixels, more than the 67 megapixels a "
                             "map image may have; make a tiled map of it with gdal_translate "
                             "-of COG IMAGE MAP.tif or gdal_translate -of MBTiles IMAGE "
                             "MAP.mbtiles and load that",
                    "rovina2": "can't read file"}
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                self.run_script(edition, f"""answer ok
menu "File" "Load"
file claims_16384.bmp
expect box "Error" "{refusals[edition]}"
answer ok
expect mapLoaded=0
menu "File" "Load"
file claims_4096.bmp
file small_map.ndx
expect mapLoaded=1 imageWidth=4096 imageHeight=4096
""")

    def test_a_bmp_stored_top_down_loads(self):
        self.write("top_down.bmp", rgb_bmp(5, 3, True))
        script = """answer ok
menu "File" "Load"
file top_down.bmp
file small_map.ndx
expect mapLoaded=1 imageWidth=5 imageHeight=3
"""
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                self.run_script(edition, script)

    def test_notebook_saves_through_links_onto_long_names_and_never_into_a_locked_folder(self):
        os.mkdir(self.path("notes"))
        self.write("notes/kept.txt", b"the old notes")
        os.symlink("notes/kept.txt", self.path("link.txt"))
        os.symlink("notes/new.txt", self.path("dangling.txt"))
        long_name = "n" * 251 + ".txt"
        save = GO + """menu "Tools" "Manlog"
dialog press {SAVE}
file {X}
dialog press ok
"""
        for edition in EDITIONS:
            for name, written in (("link.txt", "notes/kept.txt"),
                                  ("dangling.txt", "notes/new.txt"), (long_name, long_name)):
                with self.subTest(edition=edition, name=name[:20]):
                    self.run_script(edition, save, X=name)
                    with open(self.path(written), "rb") as notes:
                        self.assertTrue(notes.read().startswith(b"1) 12h00m00s"))
                    if name != long_name:
                        self.assertTrue(os.path.islink(self.path(name)))
            self.assertEqual(sorted(os.listdir(self.path("notes"))), ["kept.txt", "new.txt"])
            os.unlink(self.path("notes/new.txt"))

        # The user may write the file but not its folder: refused, and the file keeps its text.
        # The folder is the user's own, read-only.
        os.mkdir(self.path("locked"))
        self.write("locked/notes.txt", b"the old notes")
        os.chmod(self.path("locked/notes.txt"), 0o666)
        os.chmod(self.path("locked"), 0o555)
        refused = GO + """menu "Tools" "Manlog"
dialog press {SAVE}
file locked/notes.txt
expect box "Error" "can't write log file"
answer ok
dialog press ok
"""
        for edition in EDITIONS:
            with self.subTest(edition=edition, name="locked"):
                self.run_script(edition, refused, plain_user=True)
                with open(self.path("locked/notes.txt"), "rb") as notes:
                    self.assertEqual(notes.read(), b"the old notes")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
