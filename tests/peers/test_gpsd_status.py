"""The status against gpsd's: a u-blox-ordered log of a receiver on the move, played by
gpsfake into a real gpsd and read by gpspipe -w, and the same sentences read by the program.

Each second's burst (RMC, VTG, GGA, GSA, three GSV, GLL) changes speed, course, altitude and
the satellites used. gpsfake -i sends one sentence for each Enter, once gpspipe watches and
gpsd has opened the device, so gpsd sees the log in order; one more burst after the last
closes gpsd's last cycle. The program reads the same sentences on a scripted port, one poll
for each, and dumps its status after each burst. For every second, gpsd's last report of it
must agree with the program's: speed within 0.1 knot, course within 0.5 degree, altitude
(above mean sea level) within 0.1 m; and the satellites used and in view of gpsd's SKY
reports, in order, must equal the program's, second by second.

Usage: test_gpsd_status.py PATH-OF-vela5-script
"""

import json
import os
import select
import subprocess
import sys
import tempfile
import time

from gpsbabel_track import fail, free_port, require_tool
from status_bursts import SECONDS, burst, motion
from test_gpsd_gpsfake import device_active, stop, wait_for_first_prompt
from ublox_bursts import START_SECONDS

KNOTS_PER_METRE_PER_SECOND = 3600.0 / 1852.0
START_SECONDS_LIMIT = 30
REPORT_SECONDS = 60


def epoch_of(time_text):
    """The burst index of a TPV time such as 2024-12-09T09:27:03.000Z."""
    clock = time_text.split("T")[1].rstrip("Z")
    h, m, s = clock.split(":")
    return int(h) * 3600 + int(m) * 60 + int(float(s)) - START_SECONDS


def gpsd_reports(sentences, work):
    """gpspipe -w's TPV and SKY reports for the sentences played by gpsfake."""
    path = os.environ.get("PATH", "/usr/bin:/bin") + ":/usr/sbin"
    gpsfake = require_tool("gpsfake", "gpsd-clients", path)
    gpspipe = require_tool("gpspipe", "gpsd-clients", path)
    require_tool("gpsd", "gpsd", path)
    log = os.path.join(work, "moving.nmea")
    with open(log, "w", encoding="ascii", newline="") as f:
        f.write("".join(sentences))
    port = free_port()
    env = dict(os.environ, PATH=path, TMPDIR=work)
    reports = []
    with open(os.path.join(work, "gpsfake.err"), "w+b") as errors:
        feeder = subprocess.Popen([gpsfake, "-i", "-1", "-q", "-P", str(port), log],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=errors,
                                  cwd=work, env=env, start_new_session=True)
        pipe = None
        try:
            wait_for_first_prompt(feeder, errors)
            pipe = subprocess.Popen([gpspipe, "-w", "127.0.0.1:%d" % port],
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
            deadline = time.monotonic() + START_SECONDS_LIMIT
            while not device_active(port):
                if time.monotonic() > deadline:
                    fail("gpsd never opened gpsfake's device for gpspipe")
                time.sleep(0.2)
            for _ in sentences:
                feeder.stdin.write(b"\n")  # gpsfake sends its next sentence
                feeder.stdin.flush()
                try:
                    os.read(feeder.stdout.fileno(), 65536)  # its prompts, kept from filling
                except BlockingIOError:
                    pass
                time.sleep(0.02)  # pacing only: gpsd takes them in order whatever the pace
            reports = read_until_closed(pipe)
        finally:
            if pipe is not None and pipe.poll() is None:
                pipe.kill()
                pipe.wait()
            stop(feeder, port)
    return reports


def read_until_closed(pipe):
    """The reports gpspipe writes, until those of the last compared second are in."""
    out = pipe.stdout.fileno()
    buffer = b""
    reports = []
    deadline = time.monotonic() + REPORT_SECONDS
    while time.monotonic() < deadline:
        ready = select.select([out], [], [], 1.0)[0]
        if ready:
            data = os.read(out, 65536)
            if not data:
                break
            buffer += data
        *lines, buffer = buffer.split(b"\n")
        for line in lines:
            try:
                reports.append(json.loads(line))
            except ValueError:
                continue
        # The closing burst's TPV says gpsd is done with every compared second.
        if any(r.get("class") == "TPV" and "time" in r and epoch_of(r["time"]) >= SECONDS
               for r in reports):
            break
    return reports


def program_status(program, sentences, work):
    """The program's status after each burst, read one sentence a poll."""
    lines = ["screen 240 320", 'port 1 bytes ""', "answer ok", "command 40017",
             "command 40030", "command 40036", "command 40042", "answer ok"]
    per_burst = len(burst(0))
    for index, sentence in enumerate(sentences):
        lines.append('feed 1 "%s"' % sentence.replace("\r\n", "\\r\\n"))
        lines.append("key space")
        if index % per_burst == per_burst - 1:
            lines.append("dump timeText speedKnots courseDegrees altitudeMetres "
                         "satellitesUsed satellitesInView")
    script = os.path.join(work, "status.script")
    with open(script, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")
    done = subprocess.run([program, script], cwd=work, capture_output=True, text=True,
                          timeout=120)
    if done.returncode != 0:
        fail("vela5-script exited with %d:\n%s%s" % (done.returncode, done.stdout, done.stderr))
    dumps = []
    for line in done.stdout.splitlines():
        if line.startswith("timeText="):
            dumps.append({})
        if dumps and "=" in line and not line.startswith(">"):
            name, value = line.split("=", 1)
            dumps[-1][name] = value
    return dumps


def main():
    if len(sys.argv) != 2:
        fail("usage: test_gpsd_status.py PATH-OF-vela5-script")
    program = os.path.abspath(sys.argv[1])
    sentences = [s for second in range(SECONDS + 1) for s in burst(second)]
    with tempfile.TemporaryDirectory(prefix="peer-gpsd-status-") as work:
        reports = gpsd_reports(sentences, work)
        dumps = program_status(program, sentences, work)

    fixes = {}
    skies = []
    for report in reports:
        if report.get("class") == "TPV" and report.get("mode", 0) >= 2 and "time" in report:
            fixes[epoch_of(report["time"])] = report  # the last of each second
        elif report.get("class") == "SKY" and "uSat" in report:
            sky = (report["uSat"], report["nSat"])
            if not skies or skies[-1] != sky:
                skies.append(sky)
    problems = []
    ours = []
    for second in range(SECONDS):
        dump = dumps[second]
        tpv = fixes.get(second)
        if tpv is None:
            problems.append("second %d: gpsd reported no fix" % second)
            continue
        speed = tpv["speed"] * KNOTS_PER_METRE_PER_SECOND
        if abs(float(dump["speedKnots"]) - speed) > 0.1:
            problems.append("second %d: speed %s kn, gpsd %.3f" % (second, dump["speedKnots"], speed))
        turn = abs(float(dump["courseDegrees"]) - tpv["track"]) % 360.0
        if min(turn, 360.0 - turn) > 0.5:
            problems.append("second %d: course %s, gpsd %.2f" % (second, dump["courseDegrees"],
                                                                  tpv["track"]))
        if abs(float(dump["altitudeMetres"]) - tpv["altMSL"]) > 0.1:
            problems.append("second %d: altitude %s m, gpsd %.2f" % (second,
                                                                     dump["altitudeMetres"],
                                                                     tpv["altMSL"]))
        ours.append((int(dump["satellitesUsed"]), int(dump["satellitesInView"])))
        if abs(float(dump["speedKnots"]) - motion(second)[0]) > 1e-9:
            problems.append("second %d: speed %s kn, the log says %r" % (second, dump["speedKnots"],
                                                                       motion(second)[0]))
    if skies[:SECONDS] != ours:
        problems.append("satellites used and in view %r, gpsd's %r" % (ours, skies))
    if problems:
        fail("\n".join(problems))
    print("%d seconds of a moving u-blox receiver: speed, course, altitude and satellites as "
          "gpsd reports them" % SECONDS)


if __name__ == "__main__":
    main()
