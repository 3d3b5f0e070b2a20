"""The geoclue: source against a mocked GeoClue on a private system bus.

The client, asked for as desktop ID vela5 at the highest accuracy level, first reports a
location at GNSS accuracy (5 m): the fixes must be valid, with its position. Once the first
fix has come the test moves it to a location of 500 m accuracy (a Wi-Fi guess): from then on
no fix is valid, the position fields are the new location's and the position line stays the
last fix's. When the person takes the permission back, the fixes stop. GeoClue's refusal (the agent says no, or there is no agent) and no GeoClue at all
give "no port!".

Usage: test_geoclue.py PATH-OF-vela5-script
"""

import phone_bus as pb  # first: it finds the peers folder
from gpsbabel_track import fail
from phone_run import go_script, main_on_bus, no_port_script, run

POLLS = 10
FIXES_BEFORE_MOVE = 3
T0 = 1710482400  # 2024-03-15 06:00:00 UTC
GNSS = dict(latitude=12.99, longitude=80.23, accuracy=5.0, seconds=T0, altitude=12.0,
            speed=3.0, heading=45.0)
WIFI = dict(latitude=12.995, longitude=80.24, accuracy=500.0, seconds=T0 + 7)

GNSS_FIX = {"fixValid": "1", "timeText": "060000.00", "latitudeText": "1259.4000",
            "latHemisphereText": "N", "longitudeText": "08013.8000", "lonHemisphereText": "E",
            "qualityText": "1",
            "positionText": "06h00m00s, 12deg59.4000min N, 080deg13.8000min E. "}
WIFI_GUESS = dict(GNSS_FIX, fixValid="0", timeText="060007.00", latitudeText="1259.7000",
                  longitudeText="08014.4000", qualityText="0")


def differences(expected, dump):
    return ["%s=%r, expected %r" % (k, dump.get(k), v) for k, v in expected.items()
            if dump.get(k) != v]


def after_fixes(program, work, bus, act):
    """Go on geoclue: with GeoClue at the GNSS location, and `act(service)` once
    FIXES_BEFORE_MOVE fixes have come (the fix is repeated every second until the next
    location). The service, the run, and the counts of polls and dumps when it acted (none when
    it never did)."""
    service = pb.geoclue(bus).start()
    pb.add_geoclue_client(service, pb.location_props(**GNSS))
    acted = {}

    def on_dump(transcript, _proc):
        fixes = sum(1 for _, d in transcript.dumps if d.get("fixValid") == "1")
        if not acted and fixes == FIXES_BEFORE_MOVE:
            acted["polls"], acted["dumps"] = len(transcript.polls), len(transcript.dumps)
            act(service)

    return service, run(program, work, go_script("geoclue:", POLLS), on_dump), acted


def fix_then_guess(program, work, bus):
    service, (code, transcript, report), moved = after_fixes(
        program, work, bus, lambda service: pb.move_to(service, 2, pb.location_props(**WIFI)))
    if code != 0:
        fail("vela5-script exited with %d%s" % (code, report))
    if not moved:
        fail("no fix from the GNSS location%s" % report)
    dumps = [d for _, d in transcript.dumps]
    # Before the move: nothing yet, or the fix. After it: the fix until the guess arrives,
    # then the guess to the end.
    phases = ["fix" if not differences(GNSS_FIX, d) else
              "guess" if not differences(WIFI_GUESS, d) else
              "none" if d.get("fixValid") == "0" and d.get("nmeaText") == "" else "wrong"
              for d in dumps]
    order = "".join({"none": "n", "fix": "f", "guess": "g", "wrong": "x"}[p] for p in phases)
    first_fix = order.index("f")
    if "x" in order or "g" in order[:moved["dumps"]] or "n" in order[first_fix:] \
            or "f" in order[order.find("g"):] or "g" not in order:
        wrong = [differences(GNSS_FIX, d) for d, p in zip(dumps, phases) if p == "wrong"]
        fail("dumps went %s (n nothing, f the fix, g the guess, x wrong: %r), expected "
             "n*f+g+ with the move after dump %d%s" % (order, wrong, moved["dumps"], report))
    asked = (str(service.get(pb.CLIENT_PATH, pb.GEOCLUE_CLIENT, "DesktopId")),
             int(service.get(pb.CLIENT_PATH, pb.GEOCLUE_CLIENT, "RequestedAccuracyLevel")))
    if asked != ("vela5", pb.ACCURACY_EXACT):
        fail("the client asked as %r, expected ('vela5', %d)" % (asked, pb.ACCURACY_EXACT))
    service.stop()
    bus.services.remove(service)
    print("geoclue: dumps %s: the 5 m location a fix, the 500 m one not" % order)


def permission_taken_back(program, work, bus):
    """Once GeoClue stops the client, its last location must not go on as a fix."""
    service, (code, transcript, report), revoked = after_fixes(program, work, bus, pb.revoke)
    if code != 0 or not revoked:
        fail("vela5-script exited with %d, %s%s"
             % (code, "revoked" if revoked else "never a fix to revoke", report))
    dumps = [d for _, d in transcript.dumps]
    # The poll under way when the permission went may still give the fix; none after it.
    later = [d.get("fixValid") for d in dumps[revoked["dumps"] + 1:]]
    if not later or "1" in later or None not in transcript.polls[revoked["polls"]:]:
        fail("after the permission went: fixes %r, reads %r%s"
             % (later, transcript.polls[revoked["polls"]:], report))
    service.stop()
    bus.services.remove(service)
    print("geoclue: permission taken back: %d polls without a fix" % len(later))


REFUSALS = [
    # name, refusal text (None: GeoClue is not there)
    ("the agent says no", "'vela5' disallowed by the user"),
    ("no agent", "Geolocation disabled for UID 1000"),
    ("no GeoClue", None),
]


def refused(program, work, bus):
    for name, refusal in REFUSALS:
        service = pb.geoclue(bus)
        if refusal is not None:
            service.start()
            pb.add_geoclue_client(service, pb.location_props(**GNSS), refusal)
        code, _, report = run(program, work, no_port_script("geoclue:"))
        if code != 0:
            fail("%s: vela5-script exited with %d%s" % (name, code, report))
        service.stop()
        bus.services.remove(service)
    print("geoclue: %d refusals give \"no port!\"" % len(REFUSALS))


if __name__ == "__main__":
    main_on_bus("test_geoclue.py", "phone-geoclue-",
                [fix_then_guess, permission_taken_back, refused])
