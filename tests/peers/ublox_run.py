"""A run of the program against a receiver that sends u-blox-ordered bursts once a second.

The script opens the port at 115200 baud, starts the GPS, and then polls again and again (a
key each time: without a map, input is what makes the program poll), dumping the fix after
each poll. The run has two phases. In the first, at least 90 % of the polls from the first
fix on must give a fix, each the position of a burst that was sent. Then the test takes the
source away and brings it back (`interrupt`), while the program goes on polling: reads fail
meanwhile, and fixes must come back by themselves, without the port being chosen again.
"""

import os
import select
import threading
import time

from gpsbabel_track import DUMP_FIELDS, Transcript, fail, run_script
from ublox_bursts import BAUD, burst, burst_fix, degrees_minutes

FIRST_POLLS = 30  # about 30 s: each poll waits for the next burst
FIX_SHARE = 0.9


class Burster:
    """Writes a burst at the start of each second to the current line until stopped.

    `line` may be swapped (a new pseudo-terminal) or set to None (the receiver is away).
    Whatever comes back on the line is read and dropped.
    """

    def __init__(self, line):
        self.line = line
        self.second = 0
        self.sent = []  # the seconds whose bursts went out, whole or in part
        self.lock = threading.Lock()
        self.stopped = threading.Event()
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def set_line(self, line):
        with self.lock:
            self.line = line

    def stop(self):
        self.stopped.set()
        self.thread.join()

    def _run(self):
        start = time.monotonic()
        while not self.stopped.is_set():
            due = start + self.second
            self.stopped.wait(max(0.0, due - time.monotonic()))
            if self.stopped.is_set():
                return
            with self.lock:
                line = self.line
            if line is not None:
                self.sent.append(self.second)
                self._send(line, b"".join(burst(self.second)))
            self.second += 1

    def _send(self, line, data):
        """Writes at the line rate; stops when the line is gone (unplugged)."""
        chunk = 64
        next_write = time.monotonic()
        for at in range(0, len(data), chunk):
            try:
                if select.select([line], [], [], 0)[0]:
                    os.read(line, 4096)
                os.write(line, data[at:at + chunk])
            except OSError:
                return
            next_write += chunk * 10 / BAUD
            time.sleep(max(0.0, next_write - time.monotonic()))


def script_text(source, com_command, later_polls):
    dump = "dump " + " ".join(DUMP_FIELDS)
    lines = [
        "screen 240 320",
        "timeout 240",
        "port %d source %s" % (com_command - 40016, source),
        "answer ok",  # the driving warning
        "command %d" % com_command,
        "command 40030",  # 115200
        "command 40036",  # 8N1
        "command 40042",  # Go
        "answer ok",  # "Starting GPS"
    ]
    for _ in range(FIRST_POLLS + later_polls):
        lines += ["key space", dump]
    return "\n".join(lines) + "\n"


def burst_of(dump, sent):
    """The second of the burst whose GGA a dumped fix is, or None."""
    for second in sent:
        time_text, latitude, longitude = burst_fix(second)
        if (dump.get("timeText") == time_text
                and dump.get("latitudeText") == degrees_minutes(latitude, 2, "N", "S")[0]
                and dump.get("longitudeText") == degrees_minutes(longitude, 3, "E", "W")[0]):
            return second
    return None


def run(program, work, source, com_command, burster, interrupt, later_polls, env=None):
    """Runs the script; `interrupt()` is called once the first phase is done and returns the
    time at which the source was back; `later_polls` polls follow the first phase, through
    the outage (each failing read is short) and after it. Returns a short report of the run
    and how long after the source was back the first fix came."""
    script_path = os.path.join(work, "ublox.script")
    with open(script_path, "w", encoding="ascii") as f:
        f.write(script_text(source, com_command, later_polls))

    stamps = []  # the time at which each dump completed
    transcript = Transcript()
    state = {"back": None}

    def drive(proc):
        out = proc.stdout.fileno()
        deadline = time.monotonic() + 240
        while time.monotonic() < deadline:
            if not select.select([out], [], [], 1.0)[0]:
                continue
            data = os.read(out, 65536)
            if not data:
                return
            transcript.feed(data)
            while len(stamps) < len(transcript.dumps):
                stamps.append(time.monotonic())
                if len(stamps) == FIRST_POLLS and state["back"] is None:
                    state["back"] = interrupt()

    code, stderr = run_script(program, script_path, work, drive, env)

    report = "\n--- transcript (end) ---\n%s\n--- stderr ---\n%s" % (
        "\n".join(transcript.lines[-60:]), stderr)
    if code != 0:
        fail("vela5-script exited with %d%s" % (code, report))
    dumps = [dump for _, dump in transcript.dumps]
    if len(dumps) != FIRST_POLLS + later_polls:
        fail("%d dumps, expected %d%s" % (len(dumps), FIRST_POLLS + later_polls, report))

    fixes = [dump.get("fixValid") == "1" for dump in dumps]
    for dump, fix in zip(dumps, fixes):
        if fix and burst_of(dump, burster.sent) is None:
            fail("a fix that no burst carried: %r%s" % (dump, report))

    first = dumps[:FIRST_POLLS]
    if True not in fixes[:FIRST_POLLS]:
        fail("no fix in the first %d polls%s" % (FIRST_POLLS, report))
    start = fixes.index(True)
    counted = fixes[start:FIRST_POLLS]
    share = sum(counted) / len(counted)
    if share < FIX_SHARE or start > 5:
        fail("%d of %d polls from the first fix (poll %d) on gave a fix: %.0f %%, expected "
             "at least %.0f %%%s" % (sum(counted), len(counted), start + 1, 100 * share,
                                     100 * FIX_SHARE, report))
    if len(set(burst_of(d, burster.sent) for d in first if d.get("fixValid") == "1")) < 20:
        fail("the fixes of the first phase came from too few bursts%s" % report)

    back = state["back"]
    later = [i for i in range(FIRST_POLLS, len(dumps)) if fixes[i] and stamps[i] > back]
    if len(later) < 5:
        fail("fixes did not come back after the source did (%d later fixes)%s"
             % (len(later), report))
    delay = stamps[later[0]] - back
    failed = sum(1 for count in transcript.polls if count is None)
    return ("%.0f %% of %d polls gave a fix; the source went away and came back: %d reads "
            "failed, the first fix %.1f s after it was back, %d fixes after"
            % (100 * share, len(counted), failed, delay, len(later)), delay)
