"""A receiver as u-blox and most others send: one burst of sentences in a fixed order a second.

Each burst is RMC, VTG, GGA, GSA, three GSV and GLL (about 500 bytes), as a u-blox M8 sends
them by default: the position sentences under the multi-system talker GN, the satellites in
view under GP. The receiver drives north-east at walking pace from a point in Zurich; every
burst carries that second's time and position, so a decoded fix tells which burst it came from.

A burst goes out at the line rate (baud / 10 bytes a second) at the start of each second, and
the line is silent for the rest of it, as on a real receiver's serial line (ublox_run.Burster).
"""

BAUD = 115200  # the line rate of the bursts, as a u-blox receiver is often set
START_SECONDS = 9 * 3600 + 27 * 60  # 09:27:00 UTC
START_LATITUDE = 47.285233
START_LONGITUDE = 8.565265
STEP_DEGREES = 0.00001  # about a metre a second northwards and eastwards


def checksummed(body):
    value = 0
    for c in body:
        value ^= ord(c)
    return "$%s*%02X\r\n" % (body, value)


def burst_fix(second):
    """The time text and the signed position of burst `second` (0 is the first)."""
    clock = START_SECONDS + second
    time_text = "%02d%02d%02d.00" % (clock // 3600 % 24, clock // 60 % 60, clock % 60)
    return time_text, START_LATITUDE + second * STEP_DEGREES, START_LONGITUDE + second * STEP_DEGREES


def degrees_minutes(value, degree_digits, positive, negative):
    hemisphere = positive if value >= 0 else negative
    value = abs(value)
    degrees = int(value)
    minutes = (value - degrees) * 60
    return "%0*d%08.5f" % (degree_digits, degrees, minutes), hemisphere


def burst(second):
    """The sentences of burst `second`, as bytes, each ending in CR LF."""
    time_text, latitude, longitude = burst_fix(second)
    lat, ns = degrees_minutes(latitude, 2, "N", "S")
    lon, ew = degrees_minutes(longitude, 3, "E", "W")
    sentences = [
        "GNRMC,%s,A,%s,%s,%s,%s,0.004,45.00,091224,,,A" % (time_text, lat, ns, lon, ew),
        "GNVTG,45.00,T,,M,0.004,N,0.008,K,A",
        "GNGGA,%s,%s,%s,%s,%s,1,08,1.01,499.6,M,48.0,M,," % (time_text, lat, ns, lon, ew),
        "GNGSA,A,3,16,25,23,07,03,29,,,,,,,1.94,1.18,1.54",
        "GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00",
        "GPGSV,3,2,11,14,25,170,00,16,57,208,39,18,67,296,40,19,40,246,00",
        "GPGSV,3,3,11,22,42,067,42,24,14,311,43,27,05,244,00",
        "GNGLL,%s,%s,%s,%s,%s,A,A" % (lat, ns, lon, ew, time_text),
    ]
    return [checksummed(s).encode("ascii") for s in sentences]
