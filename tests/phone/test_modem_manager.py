"""The modem: source against a mocked ModemManager on a private system bus.

A modem at /org/freedesktop/ModemManager1/Modem/0, listed by the object manager, reports a
receiver's NMEA traces; the program must enable the modem's NMEA location (and only that),
decode the fixes the traces hold, in order, and disable what it enabled when it ends. Modems
that are absent, locked or without GNSS, and no ModemManager at all, give "no port!" and are
left alone.

Usage: test_modem_manager.py PATH-OF-vela5-script
"""

import phone_bus as pb  # first: it finds the peers folder
from gpsbabel_track import fail
from modem_traces import second_of, snapshot
from phone_run import go_script, main_on_bus, no_port_script, run

POLLS = 12
SILENT_POLLS = 60
SECONDS = 3 * POLLS + 20  # each poll takes at most three answers


def fixes_in_order(program, work, bus):
    service = pb.modem_manager(bus).start()
    path = pb.add_modem(service, 0, [snapshot(s) for s in range(SECONDS)])
    code, transcript, report = run(program, work, go_script("modem:", POLLS))
    if code != 0:
        fail("vela5-script exited with %d%s" % (code, report))
    dumps = [d for _, d in transcript.dumps]
    seconds = [second_of(d, SECONDS) for d in dumps]
    for dump, second in zip(dumps, seconds):
        if dump.get("fixValid") == "1" and second is None:
            fail("a fix that no trace held: %r%s" % (dump, report))
    found = [s for s in seconds if s is not None]
    if found != sorted(set(found)):
        fail("the fixes came out of order: seconds %r%s" % (found, report))
    if len(found) < POLLS // 2:
        fail("%d of %d polls gave a fix%s" % (len(found), len(dumps), report))
    calls = pb.setup_calls(service, path)
    wanted = [(pb.NMEA | pb.LAC_CI, False), (pb.LAC_CI, False)]
    if calls != wanted:
        fail("Setup calls %r, expected %r (NMEA on, then off; the rest as it was; no "
             "location signals)%s" % (calls, wanted, report))
    service.stop()
    print("modem: %d fixes of %d polls, in order; NMEA enabled, then disabled" %
          (len(found), len(dumps)))


def silent_then_sending(program, work, bus):
    """A receiver that reports nothing new for a while (no sky yet): the reads shorten to a
    tenth of a second, and when it starts sending its fixes must still come through."""
    service = pb.modem_manager(bus).start()
    silent = 25  # answers: more than the first full reads take (four each), then short ones
    pb.add_modem(service, 0, [snapshot(0)] * silent + [snapshot(s) for s in range(1, 200)])
    code, transcript, report = run(program, work, go_script("modem:", SILENT_POLLS))
    if code != 0:
        fail("vela5-script exited with %d%s" % (code, report))
    dumps = [d for _, d in transcript.dumps]
    seconds = [second_of(d, 200) for d in dumps if d.get("fixValid") == "1"]
    if not seconds or None in seconds or seconds[0] == 0:
        fail("after the silence the fixes were seconds %r, expected the later ones%s"
             % (seconds, report))
    service.stop()
    bus.services.remove(service)
    print("modem: silent for %d answers, then %d fixes" % (silent, len(seconds)))


NO_PORT_CASES = [
    # name, source, modems to add (number, add_modem keywords); None: no ModemManager at all
    ("no ModemManager", "modem:", None),
    ("no modem", "modem:", []),
    ("another modem's number", "modem:3", [(0, {})]),
    ("not a number", "modem:first", [(0, {})]),
    ("locked", "modem:", [(0, {"state": pb.STATE_LOCKED})]),
    ("locked, by number", "modem:0", [(0, {"state": pb.STATE_LOCKED})]),
    ("no GNSS", "modem:", [(0, {"capabilities": pb.LAC_CI})]),
    ("no GNSS, by number", "modem:0", [(0, {"capabilities": pb.LAC_CI})]),
    ("no location interface", "modem:0", [(0, {"location": False})]),
]


def no_port(program, work, bus):
    for name, source, modems in NO_PORT_CASES:
        service = pb.modem_manager(bus)
        paths = []
        if modems is not None:
            service.start()
            paths = [pb.add_modem(service, n, [snapshot(0)], **kw) for n, kw in modems]
        code, _, report = run(program, work, no_port_script(source))
        if code != 0:
            fail("%s (%s): vela5-script exited with %d%s" % (name, source, code, report))
        for path, (_, kw) in zip(paths, modems or []):
            if kw.get("location", True) and pb.setup_calls(service, path):
                fail("%s: the modem was set up: %r" % (name, pb.setup_calls(service, path)))
        service.stop()
        bus.services.remove(service)
    print("modem: %d kinds of missing modem give \"no port!\"" % len(NO_PORT_CASES))


if __name__ == "__main__":
    main_on_bus("test_modem_manager.py", "phone-modem-",
                [fixes_in_order, silent_then_sending, no_port])
