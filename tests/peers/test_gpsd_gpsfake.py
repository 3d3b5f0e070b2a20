"""GPSBabel's NMEA for a GPX track, served by a real gpsd under gpsfake, read on COM8.

The program reads COM8 with GPS_COM8=gpsd:127.0.0.1:PORT: it asks gpsd for raw NMEA and
drops gpsd's own JSON lines. gpsfake starts gpsd on a free loopback port, hands it a
pseudo-terminal and feeds the log into it; with -i it sends each sentence only when the test
presses Enter on its standard input, so the test steps the log one sentence per poll. A poll
purges the socket, then reads for at most a second; the test sends its sentence a little after
the poll starts. Until the first sentence every poll must read nothing (gpsd's JSON greeting
and device reports are dropped); then each dump must show its sentence, decoded as the track
point it stands for. When gpsd is killed at the end, the reads must fail and the program must
still run its script to the end.

gpsfake of gpsd 3.22 feeds its log as soon as gpsd is up, whether or not a client listens,
and gpsd opens the device only for a client's watch and then spends a while probing it:
without -i a log sent once would be gone before the program could read it.

Usage: test_gpsd_gpsfake.py PATH-OF-vela5-script
"""

import json
import os
import select
import signal
import socket
import subprocess
import sys
import tempfile
import time

from gpsbabel_track import (TRACK, Transcript, differences, expected_after, fail, free_port,
                            go_script, gpsbabel_nmea, require_tool, run_script, track_point_of,
                            write_gpx)

SEND_DELAY = 0.3  # after a poll starts: inside its one-second read, after its purge
START_POLLS = 40  # polls (of up to a second) for gpsd to open and probe the device
START_SECONDS = 30
RUN_SECONDS = 150


def main():
    if len(sys.argv) != 2:
        fail("usage: test_gpsd_gpsfake.py PATH-OF-vela5-script")
    program = sys.argv[1]
    # gpsfake starts gpsd from PATH; Debian installs it in /usr/sbin.
    path = os.environ.get("PATH", "/usr/bin:/bin") + ":/usr/sbin"
    gpsfake = require_tool("gpsfake", "gpsd-clients", path)
    require_tool("gpsd", "gpsd", path)
    with tempfile.TemporaryDirectory(prefix="peer-gpsd-") as work:
        gpx = os.path.join(work, "track.gpx")
        write_gpx(gpx)
        lines = gpsbabel_nmea(gpx)
        log = os.path.join(work, "track.nmea")
        with open(log, "wb") as f:
            f.writelines(lines)
        port = free_port()
        # TMPDIR puts gpsfake's control socket for gpsd in the work folder.
        env = dict(os.environ, PATH=path, TMPDIR=work)
        with open(os.path.join(work, "gpsfake.err"), "w+b") as gpsfake_errors:
            feeder = subprocess.Popen(
                [gpsfake, "-i", "-1", "-q", "-P", str(port), log], stdin=subprocess.PIPE,
                stdout=subprocess.PIPE, stderr=gpsfake_errors, cwd=work, env=env,
                start_new_session=True)
            try:
                wait_for_first_prompt(feeder, gpsfake_errors)
                run_against_gpsd(program, work, lines, port, feeder)
            finally:
                stop(feeder, port)


def wait_for_first_prompt(feeder, errors):
    """gpsfake prompts for the first sentence once gpsd listens and has the device."""
    out = feeder.stdout.fileno()
    seen = b""
    deadline = time.monotonic() + START_SECONDS
    while b"? " not in seen:
        left = deadline - time.monotonic()
        ready = select.select([out], [], [], max(0.0, left))[0] if left > 0 else []
        data = os.read(out, 4096) if ready else b""
        if not data:
            errors.seek(0)
            fail("gpsfake did not get ready (%s):\n%s%s"
                 % ("exited" if feeder.poll() is not None else "timed out",
                    seen.decode(errors="replace"), errors.read().decode(errors="replace")))
        seen += data
    os.set_blocking(out, False)


def device_active(port):
    """True once gpsd reports its device open (it opens it for the program's watch)."""
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=2) as s:
            s.sendall(b"?DEVICES;\n")
            data = b""
            while b'"class":"DEVICES"' not in data or not data.endswith(b"\n"):
                chunk = s.recv(65536)
                if not chunk:
                    break
                data += chunk
    except OSError:
        return False
    for line in data.splitlines():
        try:
            report = json.loads(line)
        except ValueError:
            continue
        if report.get("class") == "DEVICES":
            return any(d.get("activated") for d in report.get("devices", []))
    return False


def stop(feeder, port):
    """Ends gpsfake and its gpsd (one process group), and the shared memory gpsd made."""
    if feeder.poll() is None:
        try:
            os.killpg(feeder.pid, signal.SIGTERM)  # gpsfake stops its gpsd on this...
            time.sleep(0.5)
            os.killpg(feeder.pid, signal.SIGKILL)  # ...but goes on waiting for input
        except ProcessLookupError:
            pass
    feeder.wait(timeout=10)
    # gpsd leaves its export segment, keyed by its port, behind.
    subprocess.run(["ipcrm", "-M", "0x4770%04X" % port], capture_output=True)


def run_against_gpsd(program, work, lines, port, feeder):
    script = go_script("", 40024, START_POLLS + len(lines) + 2)
    script_path = os.path.join(work, "gpsd.script")
    with open(script_path, "w", encoding="ascii") as f:
        f.write(script)

    env = dict(os.environ, GPS_COM8="gpsd:127.0.0.1:%d" % port)
    transcript = Transcript()
    driven = []
    code, stderr = run_script(
        program, script_path, work,
        lambda proc: driven.extend(drive(proc, lines, port, feeder, transcript)), env)
    released, first_release, gone_at = driven

    report = "\n--- transcript ---\n%s\n--- stderr ---\n%s" % (transcript.text(), stderr)
    if code != 0:
        fail("vela5-script exited with %d%s" % (code, report))
    problems = []
    fixes = []
    for polls, dump in transcript.dumps:
        poll = polls - 1  # the poll the dump follows
        count = transcript.polls[poll]
        if poll in released:
            line = lines[released[poll]]
            wrong = differences(expected_after(line), dump)
            if count != len(line):
                wrong.append("the poll read %r bytes of %d" % (count, len(line)))
            if wrong:
                problems.append("sentence %d %r: %s" % (released[poll], line, "; ".join(wrong)))
            elif dump["fixValid"] == "1":
                point, why = track_point_of(dump)
                if why:
                    problems.append(why)
                fixes.append(point)
        elif poll < first_release or poll >= gone_at:
            # Nothing but gpsd's JSON came before the first sentence; nothing at all after.
            wrong = differences({"fixValid": "0", "nmeaText": ""}, dump)
            if count:
                wrong.append("the poll read %d bytes" % count)
            if wrong:
                problems.append("poll %d (%s): %s" % (poll, "before the first sentence"
                                                      if poll < first_release
                                                      else "gpsd gone", "; ".join(wrong)))
        else:
            problems.append("poll %d got no sentence" % poll)
    if problems:
        fail("\n".join(problems) + report)
    if sorted(released.values()) != list(range(len(lines))):
        fail("sentences %r went to polls, not each of the %d once%s"
             % (released, len(lines), report))
    if fixes != list(range(len(TRACK))):
        fail("the fixes stood for track points %r, not %r%s"
             % (fixes, list(range(len(TRACK))), report))
    after = transcript.polls[gone_at:]
    if not after or after[-1] is not None:
        fail("the reads after gpsd ended gave %r, expected failures%s" % (after, report))
    print("%d sentences through gpsd decoded as the track; gpsd's end failed the reads"
          % len(lines))


def drive(proc, lines, port, feeder, transcript):
    """Sends one sentence into each poll once gpsd has the device open, then ends gpsd.

    Returns the sentence sent into each poll, the first such poll, and the first poll that
    started after gpsd was stopped.
    """
    out = proc.stdout.fileno()
    os.set_blocking(out, False)
    deadline = time.monotonic() + RUN_SECONDS
    active = False
    next_check = 0.0
    released = {}  # poll index -> sentence index
    send_at = None  # when to send into the poll in progress
    starts = []  # a poll started: the index it will have
    gone_at = None

    def on_line(line):
        if line == "> key space":
            starts.append(len(transcript.polls))

    transcript.on_line = on_line
    while True:
        now = time.monotonic()
        if now > deadline:
            fail("no end after %d s; transcript so far:\n%s" % (RUN_SECONDS,
                                                                transcript.text()))
        waits = [1.0]
        if send_at is not None:
            waits.append(send_at - now)
        if not active:
            waits.append(next_check - now)
        ready, _, _ = select.select([out], [], [], max(0.0, min(waits)))
        if ready:
            try:
                data = os.read(out, 65536)
            except BlockingIOError:
                data = None
            if data == b"":
                break
            if data:
                transcript.feed(data)
        now = time.monotonic()
        if not active and now >= next_check:
            active = device_active(port)
            next_check = now + 0.5
            starts.clear()  # send only into polls that start with the device open
        sending = len(released) < len(lines)
        if active and sending and starts and send_at is None:
            send_at = time.monotonic() + SEND_DELAY
        if send_at is not None and time.monotonic() >= send_at:
            released[starts[-1]] = len(released)
            starts.clear()
            feeder.stdin.write(b"\n")  # gpsfake sends its next sentence
            feeder.stdin.flush()
            send_at = None
        last = max(released) if released else None
        done = last is not None and len(released) == len(lines) and any(
            polls > last for polls, _ in transcript.dumps)
        if done and gone_at is None:
            gone_at = len(transcript.polls)
            stop(feeder, port)
    if gone_at is None:
        fail("the script ended after %d of %d sentences; transcript:\n%s"
             % (len(released), len(lines), transcript.text()))
    return released, min(released), gone_at


if __name__ == "__main__":
    main()
