"""A receiver's stream for the track recorder's tests: one 200-byte block a fix, each a GGA
sentence and the RMC sentence of the same second (the date: 4 January 2027), so that every poll
of the program decodes exactly one fix. Also reads the track files back by their text."""

import glob
import os
import re

BLOCK = 200
DATE = "040127"  # ddmmyy of the RMC sentences
GPX_DATE = "2027-01-04"


def _sentence(body):
    checksum = 0
    for c in body.encode():
        checksum ^= c
    return "$%s*%02X\r\n" % (body, checksum)


def _angle(value, degree_digits):
    hemisphere = value < 0
    value = abs(value)
    whole = int(value)
    return "%0*d%07.4f" % (degree_digits, whole, (value - whole) * 60), hemisphere


def block(seconds, lat, lon, hdop=1.0):
    """One fix at `seconds` after midnight UTC (below a day)."""
    time = "%02d%02d%02d.000" % (seconds // 3600 % 24, seconds // 60 % 60, seconds % 60)
    lat_text, south = _angle(lat, 2)
    lon_text, west = _angle(lon, 3)
    ns, ew = "NS"[south], "EW"[west]
    gga = _sentence("GPGGA,%s,%s,%s,%s,%s,1,08,%.1f,10.0,M,,,,0000" %
                    (time, lat_text, ns, lon_text, ew, hdop))
    rmc = _sentence("GPRMC,%s,A,%s,%s,%s,%s,2.5,45.0,%s,,,A" %
                    (time, lat_text, ns, lon_text, ew, DATE))
    text = gga + rmc
    assert len(text) <= BLOCK
    return text + " " * (BLOCK - len(text))


def nmea_degrees(lat, lon):
    """The degrees the sentences carry: their minutes keep four decimals."""
    def back(value, digits):
        text, negative = _angle(value, digits)
        number = float(text)
        whole = int(number // 100)
        degrees = whole + (number - whole * 100) / 60
        return -degrees if negative else degrees
    return back(lat, 2), back(lon, 3)


def track_files(state):
    return sorted(glob.glob(os.path.join(state, "movingmap", "tracks", "track-*.gpx")))


POINT = re.compile(r'<trkpt lat="([^"]+)" lon="([^"]+)">.*?<time>([^<]+)</time>.*?</trkpt>')


def segments(text, dates=True):
    """The points of each <trkseg> of a track file's text as (lat, lon, time) tuples; without
    `dates`, the times of day alone (fixes without RMC take their date from the clock, which
    may pass midnight between two runs)."""
    return [[(float(a), float(b), t if dates else t[11:]) for a, b, t in POINT.findall(seg)]
            for seg in re.findall(r"<trkseg>(.*?)(?:</trkseg>|$)", text, re.S)]
