#!/usr/bin/env python3
"""Writes the demo track data/demo/track.nmea: a drive of five and a half minutes across the
area of the built-in map calibration (Chennai), one fix per second, as $GPGGA and $GPRMC
sentences with CRLF line ends. Deterministic: the same file on every run.

Usage: tools/make_demo_track.py [OUTPUT]   (default: data/demo/track.nmea beside this tool)
"""

import math
import pathlib
import sys

# The drive, as corners of the route (latitude, longitude), inside the calibrated map
# (12.980398..13.008697 N, 80.220582..80.264992 E) with a margin from its edges.
ROUTE = [
    (12.98450, 80.22600),
    (12.98980, 80.23150),
    (12.99120, 80.24050),
    (12.99780, 80.24420),
    (13.00330, 80.25380),
    (13.00480, 80.26050),
]
SECONDS = 330
START = (6, 30, 0)  # UTC, noon in Chennai
DATE = "150324"  # ddmmyy
RAMP = 20.0  # seconds to reach and to leave the cruising speed
EARTH_RADIUS = 6371000.0
KNOT = 1852.0 / 3600.0  # metres per second


def checksum(body):
    value = 0
    for ch in body.encode("ascii"):
        value ^= ch
    return f"{value:02X}"


def sentence(body):
    return f"${body}*{checksum(body)}\r\n"


def metres(a, b):
    """Distance and initial course (degrees true) from a to b, on a sphere."""
    lat1, lon1, lat2, lon2 = map(math.radians, (*a, *b))
    dlat, dlon = lat2 - lat1, lon2 - lon1
    h = math.sin(dlat / 2) ** 2 + math.cos(lat1) * math.cos(lat2) * math.sin(dlon / 2) ** 2
    distance = 2 * EARTH_RADIUS * math.asin(math.sqrt(h))
    y = math.sin(dlon) * math.cos(lat2)
    x = math.cos(lat1) * math.sin(lat2) - math.sin(lat1) * math.cos(lat2) * math.cos(dlon)
    return distance, math.degrees(math.atan2(y, x)) % 360.0


def travelled(t):
    """Distance profile, 0 at the start and 1 at the end: speed up, cruise, slow down."""
    def area(u):  # integral of the trapezoid speed profile from 0 to u
        u = min(max(u, 0.0), SECONDS)
        up = min(u, RAMP)
        total = up * up / (2 * RAMP) + max(0.0, min(u, SECONDS - RAMP) - RAMP)
        if u > SECONDS - RAMP:
            d = u - (SECONDS - RAMP)
            total += d - d * d / (2 * RAMP)
        return total
    return area(t) / area(SECONDS)


def position(fraction, legs, length):
    """Point, course and leg at a fraction of the route's length."""
    along = fraction * length
    for (a, b), (distance, course) in legs:
        if along <= distance or (a, b) == legs[-1][0]:
            f = min(along / distance, 1.0)
            return (a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f), course
        along -= distance
    raise AssertionError("unreachable")


def angle(value, degree_digits, hemispheres):
    """ddmm.mmmm / dddmm.mmmm and hemisphere, rounded to a ten-thousandth of a minute."""
    tenths = round(abs(value) * 60 * 10000)
    degrees, rest = divmod(tenths, 60 * 10000)
    minutes, fraction = divmod(rest, 10000)
    text = f"{degrees:0{degree_digits}d}{minutes:02d}.{fraction:04d}"
    return text, hemispheres[0] if value >= 0 else hemispheres[1]


def main():
    here = pathlib.Path(__file__).resolve().parent
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else here.parent / "data/demo/track.nmea"
    legs = [((a, b), metres(a, b)) for a, b in zip(ROUTE, ROUTE[1:])]
    length = sum(distance for _, (distance, _) in legs)

    lines = []
    for t in range(SECONDS + 1):
        (lat, lon), course = position(travelled(t), legs, length)
        speed = (travelled(t + 0.5) - travelled(t - 0.5)) * length if 0 < t < SECONDS else 0.0
        h, m, s = START
        clock = h * 3600 + m * 60 + s + t
        time = f"{clock // 3600:02d}{clock // 60 % 60:02d}{clock % 60:02d}.000"
        lat_text, ns = angle(lat, 2, "NS")
        lon_text, ew = angle(lon, 3, "EW")
        satellites = 8 + (t // 37) % 3  # slow, deterministic changes of the sky
        hdop = 0.9 + 0.1 * ((t // 23) % 3)
        altitude = 12.0 + 4.0 * math.sin(t / 40.0)
        lines.append(sentence(
            f"GPGGA,{time},{lat_text},{ns},{lon_text},{ew},1,{satellites:02d},{hdop:.1f},"
            f"{altitude:.1f},M,-86.3,M,,"))
        lines.append(sentence(
            f"GPRMC,{time},A,{lat_text},{ns},{lon_text},{ew},{speed / KNOT:.1f},{course:.1f},"
            f"{DATE},,,A"))
    out.write_bytes("".join(lines).encode("ascii"))


if __name__ == "__main__":
    main()
