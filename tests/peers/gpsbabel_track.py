"""A small GPX track, its NMEA as GPSBabel writes it, and what the program must decode.

The expectations come from two sides: the sentence as the receiver sent it (the field texts
the program keeps and the position line it builds from them) and the GPX track point the
sentence stands for (its time and, within the rounding of GPSBabel's minutes, its position).
"""

import os
import shutil
import socket
import subprocess
import sys

# Every hemisphere, a latitude under 10 degrees and a longitude under 100: the leading zeros
# of the fixed-width fields matter. The seconds step as a 1 Hz receiver's would.
TRACK = [
    # latitude, longitude, UTC time
    (37.390792, -121.972360, "2024-05-01T09:05:07Z"),
    (-33.856784, 151.215297, "2024-05-01T09:05:08Z"),
    (5.604170, -0.186940, "2024-05-01T09:05:09Z"),
    (64.146582, 21.942635, "2024-05-01T09:05:10Z"),
    (-54.801912, -68.302951, "2024-05-01T09:05:11Z"),
]

DUMP_FIELDS = [
    "sentenceValid",
    "nmeaText",
    "fixValid",
    "timeText",
    "latitudeText",
    "latHemisphereText",
    "longitudeText",
    "lonHemisphereText",
    "qualityText",
    "positionText",  # last: a dump is complete when it arrives
]

# The window keeps the first 99 characters of a sentence.
NMEA_TEXT_LENGTH = 99


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def require_tool(name, package, path=None):
    found = shutil.which(name, path=path)
    if found is None:
        fail("%s is not installed (Debian package %s; tools/install-deps installs it)"
             % (name, package))
    return found


def free_port():
    """A TCP port on the loopback that nothing listens on now."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run_script(program, script_path, work, drive, env=None):
    """Runs vela5-script on the script in `work` and `drive(proc)` while it runs (its standard
    output is a pipe); returns the program's exit code and its standard error."""
    with open(os.path.join(work, "stderr"), "w+b") as errors:
        proc = subprocess.Popen([program, script_path], stdout=subprocess.PIPE, stderr=errors,
                                stdin=subprocess.DEVNULL, cwd=work, env=env)
        try:
            drive(proc)
            code = proc.wait(timeout=30)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        errors.seek(0)
        return code, errors.read().decode(errors="replace")


def write_gpx(path):
    points = "".join(
        '<trkpt lat="%.6f" lon="%.6f"><ele>9.0</ele><time>%s</time>'
        "<fix>3d</fix><sat>7</sat><hdop>1.2</hdop></trkpt>\n" % point for point in TRACK)
    with open(path, "w", encoding="ascii") as gpx:
        gpx.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                  '<gpx version="1.1" creator="peer-test" '
                  'xmlns="http://www.topografix.com/GPX/1/1">\n'
                  "<trk><name>peer</name><trkseg>\n" + points + "</trkseg></trk></gpx>\n")


def gpsbabel_nmea(gpx_path):
    """The track as NMEA sentences, each ending in CR LF.

    NMEA 0183 ends every sentence with CR LF, as a receiver sends it; GPSBabel's file writer
    ends its lines with the host's LF, so the CR is put back here.
    """
    gpsbabel = require_tool("gpsbabel", "gpsbabel")
    run = subprocess.run([gpsbabel, "-i", "gpx", "-f", gpx_path, "-o", "nmea", "-F", "-"],
                         capture_output=True, timeout=60)
    if run.returncode != 0:
        fail("gpsbabel failed: " + run.stderr.decode(errors="replace"))
    lines = [line.rstrip(b"\r") + b"\r\n" for line in run.stdout.split(b"\n") if line.strip()]
    ggas = [line for line in lines if line.startswith(b"$GPGGA")]
    if len(ggas) != len(TRACK):
        fail("gpsbabel wrote %d GGA sentences for %d track points:\n%s"
             % (len(ggas), len(TRACK), run.stdout.decode(errors="replace")))
    return lines


def nmea_checksum_ok(sentence):
    body, _, digits = sentence.partition("*")
    value = 0
    for c in body[1:]:
        value ^= ord(c)
    return digits[:2] == "%02X" % value


def gga_fields(sentence):
    """time, latitude, N/S, longitude, E/W and quality of a GGA sentence (no CR LF)."""
    return sentence.split("*")[0].split(",")[1:7]


def position_line(time, latitude, north_south, longitude, east_west):
    """The position line the program shows, cut from the fixed places of the field texts."""
    return "%sh%sm%ss, %sdeg%s.%smin %s, %sdeg%s.%smin %s. " % (
        time[0:2], time[2:4], time[4:6], latitude[0:2], latitude[2:4], latitude[5:10],
        north_south[0:1], longitude[0:3], longitude[3:5], longitude[6:10], east_west[0:1])


def poll_frame(lines, first, block=200):
    """The sentence a poll frames when its block holds lines[first:] from its start.

    That is the first GGA sentence that lies whole in the block and passes its checksum, or,
    without one, the first sentence.
    """
    used = 0
    for line in lines[first:]:
        used += len(line)
        if used > block:
            break
        sentence = line.decode("ascii").rstrip("\r\n")
        if sentence[3:6] == "GGA" and nmea_checksum_ok(sentence):
            return line
    return lines[first]


def expected_after(line):
    """The dumped fields after a poll whose frame was `line`.

    Fields a sentence other than GGA leaves alone are not named.
    """
    sentence = line.decode("ascii").rstrip("\r\n")
    if not nmea_checksum_ok(sentence):
        fail("gpsbabel wrote a bad checksum: " + sentence)
    expected = {"sentenceValid": "1", "nmeaText": sentence[:NMEA_TEXT_LENGTH]}
    if sentence[3:6] != "GGA":
        expected["fixValid"] = "0"
        return expected
    time, latitude, north_south, longitude, east_west, quality = gga_fields(sentence)
    fix = quality.strip().lstrip("+-").strip("0") != ""
    expected.update({
        "fixValid": "1" if fix else "0",
        "timeText": time,
        "latitudeText": latitude,
        "latHemisphereText": north_south,
        "longitudeText": longitude,
        "lonHemisphereText": east_west,
        "qualityText": quality,
    })
    if fix:
        expected["positionText"] = position_line(time, latitude, north_south, longitude,
                                                 east_west)
    return expected


def differences(expected, dump):
    return ["%s=%r, expected %r" % (name, dump.get(name), value)
            for name, value in expected.items() if dump.get(name) != value]


def track_point_of(dump):
    """The index of the track point that a dumped fix stands for, or a reason it has none."""
    def degrees(text, degree_digits, hemisphere, negative):
        value = int(text[:degree_digits]) + float(text[degree_digits:]) / 60
        return -value if hemisphere == negative else value

    try:
        latitude = degrees(dump["latitudeText"], 2, dump["latHemisphereText"], "S")
        longitude = degrees(dump["longitudeText"], 3, dump["lonHemisphereText"], "W")
    except (KeyError, ValueError) as error:
        return None, "no position in %r (%s)" % (dump, error)
    for index, (lat, lon, when) in enumerate(TRACK):
        clock = when[11:13] + when[14:16] + when[17:19]
        # Minutes with three decimals are within 0.0005' (under 1e-5 degrees) of the point.
        if (dump["timeText"].startswith(clock) and abs(latitude - lat) < 1e-5
                and abs(longitude - lon) < 1e-5):
            return index, None
    return None, "time %s at %.6f, %.6f is no track point" % (dump["timeText"], latitude,
                                                               longitude)


def go_script(source_line, com_command, polls):
    """Opens a port at 4800 8N1, starts the GPS, and dumps after the start and each poll."""
    dump = "dump " + " ".join(DUMP_FIELDS)
    lines = [
        "screen 240 320",
        source_line,
        "answer ok",  # the driving warning
        "command %d" % com_command,
        "command 40026",  # 4800
        "command 40036",  # 8N1
        "command 40042",  # Go
        "answer ok",  # "Starting GPS"
        dump,
    ]
    for _ in range(polls):
        lines += ["key space", dump]  # without a map, input is what makes the program poll
    return "\n".join(line for line in lines if line) + "\n"


class Transcript:
    """Splits the program's standard output into polls and dumps as it arrives."""

    def __init__(self, on_line=None):
        self.pending = b""
        self.lines = []
        self.polls = []  # bytes read, None for a failed read
        self.dumps = []  # (number of polls before the dump, fields)
        self.current = {}
        self.on_line = on_line

    def feed(self, data):
        self.pending += data
        *complete, self.pending = self.pending.split(b"\n")
        for raw in complete:
            self._line(raw.decode("utf-8", errors="replace"))

    def _line(self, line):
        self.lines.append(line)
        if line.startswith("poll "):
            count = line.split()[-1]
            self.polls.append(None if count == "failed" else int(count))
        else:
            name, equals, value = line.partition("=")
            if equals and name in DUMP_FIELDS:
                self.current[name] = value
                if name == DUMP_FIELDS[-1]:
                    self.dumps.append((len(self.polls), self.current))
                    self.current = {}
        if self.on_line:
            self.on_line(line)

    def text(self):
        return "\n".join(self.lines)
