"""A modem receiver's NMEA traces as ModemManager reports them, one snapshot a second, and what
the program must decode from them."""

from phone_bus import nmea

# ModemManager keeps the latest sentence of each kind: the GSA here never changes, so it is
# in every snapshot, ahead of the second's RMC and GGA. GSA, RMC and GGA together are longer
# than one 200-byte block: a source that delivered the GSA again each second would cut its
# GGA off. The fixes march across the demo map (data/demo/home.bmp).
GSA = nmea("GPGSA,A,3,04,05,09,12,24,25,29,31,32,33,,,1.8,0.9,1.5")


def fix_fields(second):
    seconds = 6 * 3600 + second
    time = "%02d%02d%02d.000" % (seconds // 3600 % 24, seconds // 60 % 60, seconds % 60)
    lat = 12.985 + 0.0002 * second
    lon = 80.225 + 0.0003 * second
    latitude = "%02d%07.4f" % (int(lat), (lat - int(lat)) * 60)
    longitude = "%03d%07.4f" % (int(lon), (lon - int(lon)) * 60)
    return time, latitude, longitude


def snapshot(second):
    time, latitude, longitude = fix_fields(second)
    rmc = nmea("GPRMC,%s,A,%s,N,%s,E,3.1,45.0,150324,,,A" % (time, latitude, longitude))
    gga = nmea("GPGGA,%s,%s,N,%s,E,1,08,0.9,12.0,M,-86.3,M,," % (time, latitude, longitude))
    return [GSA, rmc, gga]


def second_of(dump, seconds):
    """The second whose GGA a dumped fix is, or None."""
    for second in range(seconds):
        time, latitude, longitude = fix_fields(second)
        position = "%sh%sm%ss, %sdeg%s.%smin N, %sdeg%s.%smin E. " % (
            time[0:2], time[2:4], time[4:6], latitude[0:2], latitude[2:4], latitude[5:9],
            longitude[0:3], longitude[3:5], longitude[6:10])
        if (dump.get("timeText") == time and dump.get("latitudeText") == latitude
                and dump.get("longitudeText") == longitude and dump.get("qualityText") == "1"
                and dump.get("positionText") == position):
            return second
    return None
