"""ModemManager, a modem and GeoClue going away and coming back while the program reads them.

As with gpsd: once the service (or the modem) is gone the reads fail and the program goes on;
when it is back the source is opened again by itself, without the port being chosen again,
and the fixes come back. The program is stopped (SIGSTOP) while a service is started again,
so that the count of polls it makes in the meantime does not depend on how long the start
takes.

Usage: test_phone_reconnect.py PATH-OF-vela5-script
"""

import functools
import os
import signal

import phone_bus as pb  # first: it finds the peers folder
from gpsbabel_track import fail
from modem_traces import snapshot
from phone_run import go_script, main_on_bus, run

FIXES_BEFORE = 3
POLLS = 20
GNSS = dict(latitude=12.99, longitude=80.23, accuracy=5.0, seconds=1710482400)
TRACES = [snapshot(s) for s in range(4 * POLLS)]


def modem_manager_restart(bus):
    service = pb.modem_manager(bus)

    def start():
        service.start()
        pb.add_modem(service, 0, TRACES)

    def away():
        service.stop()

    return service, start, away, start


def modem_unplugged(bus):
    service = pb.modem_manager(bus)
    path = "%s/Modem/0" % pb.MM_PATH

    def start():
        service.start()
        pb.add_modem(service, 0, TRACES)

    def away():
        service.mock().RemoveObject(path)

    def back():
        pb.add_modem(service, 0, TRACES)

    return service, start, away, back


def geoclue_restart(bus):
    service = pb.geoclue(bus)

    def start():
        service.start()
        pb.add_geoclue_client(service, pb.location_props(**GNSS))

    def away():
        service.stop()

    return service, start, away, start


CASES = [
    ("ModemManager restarted", "modem:", modem_manager_restart),
    ("the modem unplugged and plugged in again", "modem:0", modem_unplugged),
    ("GeoClue restarted", "geoclue:", geoclue_restart),
]


def outage(program, work, bus, name, source, make):
    service, start, away, back = make(bus)
    start()
    state = {"phase": "before", "gone_at": None, "back_at": None}

    def on_dump(transcript, proc):
        dumps = [d for _, d in transcript.dumps]
        if state["phase"] == "before":
            if sum(1 for d in dumps if d.get("fixValid") == "1") >= FIXES_BEFORE:
                away()
                state["phase"], state["gone_at"] = "gone", len(transcript.polls)
        elif state["phase"] == "gone":
            if None in transcript.polls[state["gone_at"]:]:
                os.kill(proc.pid, signal.SIGSTOP)
                try:
                    back()
                finally:
                    os.kill(proc.pid, signal.SIGCONT)
                state["phase"], state["back_at"] = "back", len(dumps)

    code, transcript, report = run(program, work, go_script(source, POLLS), on_dump)
    if code != 0:
        fail("%s: vela5-script exited with %d%s" % (name, code, report))
    if state["phase"] != "back":
        fail("%s: the reads never failed while it was away (phase %s)%s"
             % (name, state["phase"], report))
    dumps = [d for _, d in transcript.dumps]
    later = [d for d in dumps[state["back_at"]:] if d.get("fixValid") == "1"]
    if not later:
        fail("%s: no fix after it came back%s" % (name, report))
    failed = sum(1 for p in transcript.polls if p is None)
    service.stop()
    bus.services.remove(service)
    print("%s: %d reads failed while it was away, %d fixes after it came back"
          % (name, failed, len(later)))


if __name__ == "__main__":
    main_on_bus("test_phone_reconnect.py", "phone-reconnect-",
                [functools.partial(outage, name=name, source=source, make=make)
                 for name, source, make in CASES])
