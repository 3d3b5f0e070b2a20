"""Bursts of a u-blox receiver on the move, for the status tests: RMC, VTG, GGA, GSA, three GSV
and GLL a second, as a u-blox M8 sends them (GN talkers for the fix, GP for the sky), with the
speed, course, altitude and satellites changing from second to second.
"""

from ublox_bursts import burst_fix, checksummed, degrees_minutes

SECONDS = 12
# The sky: twelve satellites in view, of which the GSA lists the first `used`.
SKY = [(3, 10, 111, 30), (4, 15, 270, 31), (6, 21, 10, 32), (13, 26, 292, 33),
       (14, 25, 170, 34), (16, 57, 208, 39), (18, 67, 296, 40), (19, 40, 246, 35),
       (22, 42, 67, 42), (24, 14, 311, 43), (27, 5, 244, 28), (29, 33, 150, 37)]


def motion(second):
    """Speed in knots, course in degrees, altitude in metres, satellites used."""
    speed = round(0.8 + 2.35 * second + (0.37 if second % 3 == 1 else 0.0), 3)
    course = round((35.2 + 31.7 * second) % 360.0, 2)
    altitude = round(412.3 + 1.9 * second - (3.1 if second % 4 == 2 else 0.0), 1)
    used = 6 + second % 5
    return speed, course, altitude, used


def burst(second):
    """The sentences of burst `second`, each as text ending in CR LF."""
    time_text, latitude, longitude = burst_fix(second)
    lat, ns = degrees_minutes(latitude, 2, "N", "S")
    lon, ew = degrees_minutes(longitude, 3, "E", "W")
    speed, course, altitude, used = motion(second)
    prns = [("%02d" % s[0]) for s in SKY[:used]] + [""] * (12 - used)
    views = []
    for part in range(3):
        group = SKY[part * 4:part * 4 + 4]
        fields = ",".join("%02d,%02d,%03d,%02d" % s for s in group)
        views.append("GPGSV,3,%d,%02d,%s" % (part + 1, len(SKY), fields))
    sentences = [
        "GNRMC,%s,A,%s,%s,%s,%s,%.3f,%.2f,091224,,,A" % (time_text, lat, ns, lon, ew, speed,
                                                         course),
        "GNVTG,%.2f,T,,M,%.3f,N,%.3f,K,A" % (course, speed, speed * 1.852),
        "GNGGA,%s,%s,%s,%s,%s,1,%02d,1.01,%.1f,M,48.0,M,," % (time_text, lat, ns, lon, ew, used,
                                                              altitude),
        "GNGSA,A,3,%s,1.94,1.18,1.54" % ",".join(prns),
    ] + views + ["GNGLL,%s,%s,%s,%s,%s,A,A" % (lat, ns, lon, ew, time_text)]
    return [checksummed(s) for s in sentences]
