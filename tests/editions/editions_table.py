#!/usr/bin/env python3
"""The same scenario scripts under vela5-script and rovina2-script. Each row of the table names
a script and the places where the two transcripts part; every other line must be the same.

A transcript here is the script front end's standard output, then its standard error and its
exit code, with the program's name written as PROGRAM. Words in braces in a script ({READ},
{SET}, ...) are filled in per row and edition: the control numbers that differ, a data set.

Usage: editions_table.py VELA5_SCRIPT ROVINA2_SCRIPT SOURCE_DIR
"""
import collections
import difflib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

VELA5, ROVINA2, SOURCE_DIR = sys.argv[1:4]
SCENARIOS = os.path.join(SOURCE_DIR, "tests", "editions", "scenarios")
DATA = os.path.join(SOURCE_DIR, "tests", "scenarios", "data")

# The manual log's buttons: one script presses them in both editions.
BUTTONS = {"vela5": {"READ": "1006", "SAVE": "1005"}, "rovina2": {"READ": "1008", "SAVE": "1007"}}
NOTEBOOK = {"vela5": dict(BUTTONS["vela5"], CLEAR="1008", FIELD="1007"),
            "rovina2": dict(BUTTONS["rovina2"], CLEAR="1009", FIELD="1006")}

FIX_2 = "$GPGGA,161230.487,3723.2481,N,12158.3422,W,1,07,1.0,9.0,M,,,,0000*1C "
NOTE_1 = "1) 16h12m31s, 37deg23.2490min N, 121deg58.3430min W. "
NOTE_GPX = "1) 12h00m00s, 13deg01.8000min N, 080deg04.2000min E. "
TYPED_GPX = "trip\\r\\n1) 12h00m00s, 13deg01.8000min N, 80deg04.2000min E. é"
IMAGE_FILTERS = {
    "vela5": 'filter "(*.BMP)" "*.BMP" filter "(*.bmp)" "*.bmp" filter "(*.jpg)" "*.jpg" '
             'filter "(*.gif)" "*.gif" filter "(*.png *.PNG)" "*.png;*.PNG" '
             'filter "(*.tif *.tiff *.TIF *.TIFF)" "*.tif;*.tiff;*.TIF;*.TIFF" '
             'filter "(*.mbtiles)" "*.mbtiles" '
             'filter "(*.gpkg)" "*.gpkg" '
             'filter "(tile folder)" "tilemapresource.xml;metadata.json" '
             'filter "All files" "*"',
    "rovina2": 'filter "(*.bmp)" "*.bmp" filter "All files" "*"'}
LOG_FILTERS = {
    "vela5": 'filter "(*.txt)" "*.txt" filter "(*.TXT)" "*.TXT" filter "(*.ndx)" "*.ndx" '
             'filter "(*.gpx)" "*.gpx" filter "All files" "*"',
    "rovina2": 'filter "(*.txt)" "*.txt" filter "(*.ndx)" "*.ndx" filter "(*.gpx)" "*.gpx" '
               'filter "All files" "*"'}
CALIBRATION_FILTERS = {
    "vela5": 'filter "(*.ndx)" "*.ndx" '
             'filter "(*.wld *.bpw *.jgw *.gfw *.pgw *.tfw)" "*.wld;*.bpw;*.jgw;*.gfw;*.pgw;*.tfw" '
             'filter "(*.tif *.tiff)" "*.tif;*.tiff" filter "All files" "*"',
    "rovina2": 'filter "(*.ndx)" "*.ndx" filter "(*.txt)" "*.txt" '
               'filter "(*.bpw *.bmpw *.wld)" "*.bpw;*.bmpw;*.wld" filter "All files" "*"'}


def image_dialog(edition, name):
    return f'file "Open File" name "{name}" {IMAGE_FILTERS[edition]} mustexist'


# The first map load: the image dialog's filters, then the calibration dialog's.
MAP_DIALOGS = [
    ([image_dialog("vela5", "home.bmp")], [image_dialog("rovina2", "home.bmp")]),
    (['file "Open File" name "home.ndx" ' + CALIBRATION_FILTERS["vela5"] + ' mustexist'],
     ['file "Open File" name "home.ndx" ' + CALIBRATION_FILTERS["rovina2"] + ' mustexist']),
]


def openings(count):
    return "\n".join(['menu "Tools" "NMEA"\ndialog press ok'] * count)


def limit_summary(lines):
    """How many openings went through, the length of the text at the last two (which must lie
    on both sides of the limit), and the box of the opening after them."""
    lengths = []
    for line in lines:
        if line.startswith("dialog ") and " ended " in line:
            lengths.append(len(line.split('="', 1)[1]) - 1)  # without the closing quote
        if line.startswith('box "Error"'):
            return [f"{len(lengths)} openings", f"{lengths[-2]} then {lengths[-1]} characters",
                    line]
    return [f"{len(lengths)} openings, never full"]


def same(**words):
    return {"vela5": words, "rovina2": words}


def shape_set(name, answers):
    return same(SET=name, ANSWERS="\n".join(["answer ok"] * answers))


SHAPE_DIALOG = [(['dialog 113 "Dialog"'], ['dialog 129 "Dialog"']),
                (['box "Shapefile" "No image file loaded. Creating new empty 2048 wide image"'],
                 ['box "Shapefile" "No image file loaded. Creating new empty 2048x2048 image"'])]
# vela5 refuses the set, with the surface made; rovina2 draws every record.
REFUSED_OR_DRAWN = [
    (['box "Error" "can\'t read shape files"'], ["dialog 129 ended 6"]),
    (['PROGRAM: shape_load.script: the script ended with box "Error" "can\'t read shape files" '
      "unanswered", "exit 1"], ["script ended", "exit 0"]),
]

# A row: its name, the script, the exit codes of vela5 and rovina2, the words per edition, the
# differences as (vela5 lines, rovina2 lines) in order; what of the transcripts is compared
# (all of it by default); and pixels of the screenshots, (file, x, y), added to the transcript
# as "pixel FILE X,Y COLOUR". The exit codes are each edition's own, so that a fault both
# editions share (an expectation that no longer holds, say) fails the row.
Case = collections.namedtuple("Case", "name script exits words differences summary probes",
                              defaults=(None, ()))
GREEN = "srgb(0,255,0)"
CASES = [Case(*row) for row in [
    ("go_stop_off_force", "gps.script", (0, 0), {}, [
        (['box "Message" "Stopping GPS com port"'], ['box "Message" "Stopping GPS"']),
        (['box "Message" "opened COM port not responding!"'],
         ['box "Message" "COM port not responding!"']),
        # rovina2's GPS stays on after Go whatever the port says: every message polls nothing.
        (["gpsRunning=0"], ["poll none failed", "gpsRunning=1"]),
        ([], ["poll none failed"]),
        (['box "WARNING" "WARNING! This will configure your NMEA GPS to factory default 4800 '
          '8N1 NMEA. SIRF not supported"'],
         ['box "WARNING" "WARNING! This will configure your GPS to factory default 4800 8N1 '
          'NMEA. SIRF not supported"']),
        (['box "WARNING" "If NO or not sure, Exit program now. If YES, press Go."'],
         ['box "WARNING" "If NO or not sure, Exit program now. If YES, press Start."']),
    ]),
    ("nmea_cancel_and_manual_log_dialogs", "dialogs.script", (1, 0), BUTTONS, [
        ([f'dialog 104 "NMEA output" 1004="{FIX_2}"'],
         [f'dialog 107 "NMEA output" 1005="{FIX_2}"']),
        # The system's cancel is "Clear" in rovina2: the text goes, the window stays.
        ([f'dialog 104 ended 1 1004="{FIX_2}"'], ['dialog 107 ended 1 1005=""']),
        ([f"nmeaLogText={FIX_2}"], ["nmeaLogText="]),
        ([f'dialog 105 "Manual log" 1007="{NOTE_1}"', "> dialog press 1006",
          'file "Open File" name "log.txt" ' + LOG_FILTERS["vela5"] + " mustexist"],
         [f'dialog 108 "Manual log" 1006="{NOTE_1}"', "> dialog press 1008",
          'file "Open File" name "log.txt" ' + LOG_FILTERS["rovina2"] + " mustexist"]),
        (["> dialog press 1005",
          'file "Open File" name "log.txt" ' + LOG_FILTERS["vela5"] + " createprompt"],
         ["> dialog press 1007",
          'file "Open File" name "log.txt" ' + LOG_FILTERS["rovina2"] + " createprompt"]),
        # A cancelled save: vela5 says so, rovina2 says nothing.
        (['box "Error" "can\'t open log file"'], []),
        (['PROGRAM: dialogs.script: the script ended with box "Error" "can\'t open log file" '
          "unanswered", "exit 1"],
         [f'dialog 108 ended 1 1006="{NOTE_1}"', "poll COM1 200", "script ended",
          "poll COM1 200", "exit 0"]),
    ]),
    ("bitmaps_only_and_filters", "map_files.script", (1, 1), {}, MAP_DIALOGS + [
        ([image_dialog("vela5", "small_map.bmp")], [image_dialog("rovina2", "small_map.bmp")]),
        # vela5 decodes the GIF and asks for its calibration; rovina2 reads bitmaps only.
        (['file "Open File" name "small_map.ndx" ' + CALIBRATION_FILTERS["vela5"] + ' mustexist'],
         ['box "Error" "can\'t read file"']),
        (['PROGRAM: map_files.script: the script ended with file dialog "Open File" unanswered'],
         ['PROGRAM: map_files.script: the script ended with box "Error" "can\'t read file" '
          "unanswered"]),
    ]),
    # Mended alike. Only Go differs: vela5 repaints as it hides its bars, and with the GPS
    # already running that paint ends with a poll.
    ("mended_port_faults", "mended_faults.script", (0, 0), {}, [(["poll COM1 200"], [])]),
    # Any key ends track stamping in rovina2.
    ("track_keys_about", "track_keys_about.script", (0, 0), {}, [
        (["trackOn=1"], ["trackOn=0"]),
        (["trackOn=1"], ["trackOn=0"]),
        (['dialog 103 "About vela5"'], ['dialog 103 "About rovina2"']),
    ]),
    ("intact_shape_set", "shape_load.script", (0, 0), shape_set("roads", 0),
     SHAPE_DIALOG + [(["dialog 113 ended 6"], ["dialog 129 ended 6"])]),
    ("dbf_count_differs", "shape_load.script", (1, 0), shape_set("dbf_count", 1),
     SHAPE_DIALOG + [
        (['box "Shape file" "ERROR! DBF record size does not match!"'],
         ['box "Shapefile Warning" "Warning! DBF record size does not match! Files may be '
          'corrupt!"']),
    ] + REFUSED_OR_DRAWN),
    # A header counting more records than the file and the index hold: rovina2 warns and draws
    # every record the index names.
    ("dbf_counts_more", "shape_load.script", (1, 0), shape_set("dbf_more", 1),
     SHAPE_DIALOG + [
        (['box "Shape file" "ERROR! DBF record size does not match!"'],
         ['box "Shapefile Warning" "Warning! DBF record size does not match! Files may be '
          'corrupt!"']),
    ] + REFUSED_OR_DRAWN),
    ("shx_offset_differs", "shape_load.script", (1, 0), shape_set("shx_offset", 1),
     SHAPE_DIALOG + [
        (['box "shapefile" "shp or shx file is wrong!"'],
         ['box "Shapefile Warning" "Warning! shp or shx file is wrong!"']),
    ] + REFUSED_OR_DRAWN),
    # The mended fault: a surface bitmap that cannot be made stops the load in rovina2 too,
    # with the same messages.
    ("surface_bitmap_fails", "shape_load.script", (0, 0), shape_set("tall", 2),
     SHAPE_DIALOG + [(["dialog 113 ended 6"], ["dialog 129 ended 6"])]),
    # Full at 3000 characters in vela5, at 30000 in rovina2; an entry is a sentence and a blank.
    ("nmea_text_limits", "nmea_limit.script", (1, 1), same(OPENINGS=openings(450)), [
        (["44 openings", "2967 then 3036 characters"], ["435 openings",
                                                        "29946 then 30015 characters"]),
    ], limit_summary),
    # rovina2 ends stamping after the tap's repaint, which stamps the new fix once more.
    ("tap_while_stamping", "tap_while_stamping.script", (0, 0), {}, MAP_DIALOGS + [
        # The map's own pixel (38, 38): red 4 x 38, green 4 x 38, blue 90.
        (["pixel stamped.png 100,160 srgb(152,152,90)"], [f"pixel stamped.png 100,160 {GREEN}"]),
    ], None, [("stamped.png", 100, 160)]),
    # Both logs as GPX alike: only the numbers of dialogs and controls and the log dialogs'
    # filters differ, as they always have.
    ("gpx_logs", "gpx_logs.script", (0, 0), NOTEBOOK, MAP_DIALOGS + [
        (['box "Message" "Stopping GPS com port"'], ['box "Message" "Stopping GPS"']),
        (['dialog 110 "Dialog"'], ['dialog 127 "Dialog"']),
        (["dialog 110 ended 6"], ["dialog 127 ended 6"]),
    ] + [(['dialog 112 "Dialog"'], ['dialog 128 "Dialog"']),
         (["dialog 112 ended 6"], ["dialog 128 ended 6"])] * 2 + [
        ([f'dialog 105 "Manual log" 1007="{NOTE_GPX}"', f'> dialog set 1007 "{TYPED_GPX}"',
          "> dialog press 1005",
          'file "Open File" name "log.txt" ' + LOG_FILTERS["vela5"] + " createprompt"],
         [f'dialog 108 "Manual log" 1006="{NOTE_GPX}"', f'> dialog set 1006 "{TYPED_GPX}"',
          "> dialog press 1007",
          'file "Open File" name "log.txt" ' + LOG_FILTERS["rovina2"] + " createprompt"]),
        # "Clear" is 1008 in vela5, the number of rovina2's "Read".
        ([], ["> dialog press 1009"]),
        (["> dialog press 1006",
          'file "Open File" name "log.txt" ' + LOG_FILTERS["vela5"] + " mustexist"],
         ['file "Open File" name "log.txt" ' + LOG_FILTERS["rovina2"] + " mustexist"]),
        ([f'dialog 105 ended 1 1007="{TYPED_GPX}"'], [f'dialog 108 ended 1 1006="{TYPED_GPX}"']),
    ]),
    # An image too large to hold: vela5 tells how to make a tiled map of it, rovina2 keeps its
    # message.
    ("too_large_bitmap", "too_large.script", (0, 0), {}, [
        ([image_dialog("vela5", "home.bmp")], [image_dialog("rovina2", "home.bmp")]),
        (['box "Error" "the image is 12000 x 9000 pixels, more than the 67 megapixels a map '
          'image may have; make a tiled map of it with gdal_translate -of COG IMAGE MAP.tif '
          'or gdal_translate -of MBTiles IMAGE MAP.mbtiles and load that"'], ['box "Error" "can\'t read file"']),
    ]),
    # vela5's "erase" clears the map too, rovina2's keeps what is drawn on it.
    ("erase_keeps_stamps", "erase_keeps_stamps.script", (0, 0), {}, MAP_DIALOGS + [
        (['box "Message" "Stopping GPS com port"'], ['box "Message" "Stopping GPS"']),
        # The map's own pixel (44, 33).
        (["pixel erased.png 100,160 srgb(176,132,90)"], [f"pixel erased.png 100,160 {GREEN}"]),
    ], None, [("stamped.png", 100, 160), ("erased.png", 100, 160)]),
]]


def make_shape_sets(folder):
    """The scenarios' roads set (two records, X 80.0 to 80.5, Y 13.0 to 13.25) and its spoiled
    copies, each named after its fault."""
    def spoil(name, edits):
        for extension in ("shp", "shx", "dbf"):
            with open(os.path.join(DATA, "roads." + extension), "rb") as source:
                data = bytearray(source.read())
            for edit_extension, offset, packed in edits:
                if edit_extension == extension:
                    data[offset:offset + len(packed)] = packed
            with open(os.path.join(folder, f"{name}.{extension}"), "wb") as spoiled:
                spoiled.write(data)
    # The attribute file counts one record of the two.
    spoil("dbf_count", [("dbf", 4, struct.pack("<I", 1))])
    # ... and three records, of which it holds two.
    spoil("dbf_more", [("dbf", 4, struct.pack("<I", 3))])
    # The second record's index offset points one word past the record.
    with open(os.path.join(DATA, "roads.shx"), "rb") as index:
        second = struct.unpack(">i", index.read()[108:112])[0]
    spoil("shx_offset", [("shx", 108, struct.pack(">i", second + 1))])
    # Y spans 300 times X: a surface 2048 wide would need 2048 x 614400 pixels.
    tall = struct.pack("<d", 13.0 + 0.5 * 300)
    spoil("tall", [("shp", 60, tall), ("shx", 60, tall)])


class Editions(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="editions-")
        for name in ("small_map.bmp", "small_map.ndx", "roads.shp", "roads.shx", "roads.dbf"):
            shutil.copy(os.path.join(DATA, name), cls.scratch)
        shutil.copy(os.path.join(SOURCE_DIR, "tests", "scenarios", "gga_epochs.nmea"),
                    cls.scratch)
        # An 8 x 8 GIF, red, as ImageMagick writes it.
        with open(os.path.join(cls.scratch, "tiny.gif"), "wb") as gif:
            gif.write(bytes.fromhex("47494638396108000800f00000ff000000000021f90400000000002c"
                                    "0000000008000800000207848fa9cbed5d00003b"))

        # A BMP header, and nothing more, claiming 12000 x 9000 pixels of 24 bits.
        with open(os.path.join(cls.scratch, "too_large.bmp"), "wb") as bmp:
            bmp.write(b"BM" + struct.pack("<IHHIIiiHHIIiiII", 54, 0, 0, 54, 40, 12000, 9000, 1,
                                          24, 0, 0, 0, 0, 0, 0))

        make_shape_sets(cls.scratch)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch)

    def transcript(self, program, edition, script, words, probes=()):
        with open(os.path.join(SCENARIOS, script), encoding="utf-8") as source:
            text = source.read()
        for key, value in words.get(edition, {}).items():
            text = text.replace("{" + key + "}", value)
        with open(os.path.join(self.scratch, script), "w", encoding="utf-8") as filled:
            filled.write(text)
        run = subprocess.run([program, script], cwd=self.scratch, capture_output=True,
                             text=True, timeout=120)
        output = run.stdout + run.stderr
        output = output.replace(os.path.basename(program), "PROGRAM")
        pixels = []
        for png, x, y in probes:
            colour = subprocess.run(["convert", png, "-format", f"%[pixel:p{{{x},{y}}}]", "info:"],
                                    cwd=self.scratch, capture_output=True, text=True, check=True)
            pixels.append(f"pixel {png} {x},{y} {colour.stdout.strip()}")
        return output.splitlines() + [f"exit {run.returncode}"] + pixels

    def check(self, case):
        vela5 = self.transcript(VELA5, "vela5", case.script, case.words, case.probes)
        rovina2 = self.transcript(ROVINA2, "rovina2", case.script, case.words, case.probes)
        for edition, transcript, code in zip(("vela5", "rovina2"), (vela5, rovina2), case.exits):
            self.assertEqual(transcript[-1 - len(case.probes)], f"exit {code}",
                             f"{edition}:\n" + "\n".join(transcript))
        if case.summary is not None:
            vela5, rovina2 = case.summary(vela5), case.summary(rovina2)
        matcher = difflib.SequenceMatcher(None, vela5, rovina2, autojunk=False)
        found = [(vela5[i1:i2], rovina2[j1:j2])
                 for tag, i1, i2, j1, j2 in matcher.get_opcodes() if tag != "equal"]
        self.assertEqual(found, case.differences, "\n".join(
            difflib.unified_diff(vela5, rovina2, "vela5", "rovina2", lineterm="")))

    def test_table(self):
        for case in CASES:
            with self.subTest(case.name):
                self.check(case)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
