"""A receiver's stream for the journal's tests: fixes marching across the demo map, each GGA
sentence padded to one 200-byte block, so that every poll of the program decodes exactly one
fix and the n-th poll line of a transcript is the n-th fix."""

import os
import shutil
import tempfile

BLOCK = 200
DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "demo")


def gga(index):
    """Fix `index` (0-based): one second apart, on a line inside data/demo/home.bmp."""
    seconds = 6 * 3600 + index
    time = "%02d%02d%02d.000" % (seconds // 3600 % 24, seconds // 60 % 60, seconds % 60)
    step = index % 20000
    lat = 12.985 + 0.02 * step / 20000
    lon = 80.225 + 0.035 * step / 20000
    lat_text = "%02d%07.4f" % (int(lat), (lat - int(lat)) * 60)
    lon_text = "%03d%07.4f" % (int(lon), (lon - int(lon)) * 60)
    body = "GPGGA,%s,%s,N,%s,E,1,08,1.0,10.0,M,,,,0000" % (time, lat_text, lon_text)
    checksum = 0
    for c in body.encode():
        checksum ^= c
    sentence = "$%s*%02X\r\n" % (body, checksum)
    return sentence + " " * (BLOCK - len(sentence))


def write_feed(path, count):
    with open(path, "w") as out:
        for i in range(count):
            out.write(gga(i))


def sampling_script(feed, polls):
    """Loads the demo map, starts the GPS on COM1 and lets `polls` paints and polls run."""
    return "\n".join([
        "screen 240 320",
        "port 1 file %s" % feed,
        "answer ok",
        'menu "File" "Load"',
        "file home.bmp",
        "file home.ndx",
        'menu "Set" "Com" "1"',
        'menu "Go"',
        "answer ok",
        "run %d" % polls,
        "",
    ])


def parse_autolog(text):
    """The samples of an autolog file as (time, longitude, latitude) texts, read as the
    program reads it: the header counts the samples plus one."""
    header, _, rest = text.partition(":")
    count = int(header.strip()) - 1
    fields = [f for f in rest.split(",") if f != ""]
    records = [tuple(fields[3 * i:3 * i + 3]) for i in range(count)]
    assert all(len(r) == 3 for r in records), "a record the header counts is missing"
    return records


def work_folder(prefix, fixes):
    """A scratch folder with the demo map and a feed of `fixes` fixes as feed.nmea."""
    work = tempfile.mkdtemp(prefix=prefix)
    for name in ("home.bmp", "home.ndx"):
        shutil.copy(os.path.join(DEMO, name), work)
    write_feed(os.path.join(work, "feed.nmea"), fixes)
    return work
