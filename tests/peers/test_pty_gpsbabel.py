"""GPSBabel's NMEA for a GPX track, sent into a pseudo-terminal that the program opens as COM1.

The test stands at the master end as the receiver. The slave keeps the line discipline's
defaults (canonical, echoing, CR to NL), as a serial device comes up: the program has to make
the line raw itself, or no sentence would keep its CR LF. The master runs in packet mode, so
each PurgeComm of a poll (tcflush of the slave's input) reaches the test as a flush notice;
only then does the test send, so every poll reads what was sent for it: the stream from the next
sentence on, at the line rate, up to the 200 bytes a poll asks for. Every sentence of the
track leads one poll in turn, and the dump after it must show that sentence or the GGA sentence
after it in the block (the poll frames the first GGA it holds), decoded as the track point it
stands for. Closing the master at the end hangs the line up: the next poll
must fail, and the program must still run its script to the end.

Usage: test_pty_gpsbabel.py PATH-OF-vela5-script
"""

import fcntl
import os
import select
import struct
import subprocess
import sys
import tempfile
import termios
import time

from gpsbabel_track import (TRACK, Transcript, differences, expected_after, fail, go_script,
                            gpsbabel_nmea, poll_frame, track_point_of, write_gpx)

BLOCK = 200  # what one poll asks for
CHUNK = 16  # bytes per write
CHUNK_SECONDS = CHUNK * 10 / 4800  # the line's pace at 4800 baud, 10 bits a byte
RUN_SECONDS = 120


def main():
    if len(sys.argv) != 2:
        fail("usage: test_pty_gpsbabel.py PATH-OF-vela5-script")
    program = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="peer-pty-") as work:
        gpx = os.path.join(work, "track.gpx")
        write_gpx(gpx)
        lines = gpsbabel_nmea(gpx)
        run_against_pty(program, work, lines)


def run_against_pty(program, work, lines):
    master, slave = os.openpty()
    fcntl.ioctl(master, termios.TIOCPKT, struct.pack("i", 1))
    slave_path = os.ttyname(slave)

    # One dump after Go, one after each further sentence, two after the hang-up.
    script = go_script("port 1 source " + slave_path, 40017, len(lines) - 1 + 2)
    script_path = os.path.join(work, "pty.script")
    with open(script_path, "w", encoding="ascii") as f:
        f.write(script)

    transcript = Transcript()
    problems = []
    sent = []  # per purge: (index of the leading sentence or None after the hang-up, bytes)
    checked = []  # leading sentence of each dump
    fixes = []  # track point of each decoded fix
    state = {"next": 0, "hung_up_at": None}

    def check_dumps():
        while len(checked) < len(transcript.dumps):
            polls, dump = transcript.dumps[len(checked)]
            hung_up_at = state["hung_up_at"]
            if hung_up_at is not None and polls > hung_up_at:
                leading = None  # a poll of the hung-up line: no purge reaches the test
            elif 0 < polls <= len(sent):
                leading, _ = sent[polls - 1]
            else:
                problems.append("dump after %d polls but %d purges: %r" % (polls, len(sent),
                                                                            dump))
                checked.append(None)
                continue
            checked.append(leading)
            if leading is None:
                # The line is gone: the read failed and left nothing to decode.
                wrong = differences({"fixValid": "0", "nmeaText": ""}, dump)
                if wrong:
                    problems.append("after the hang-up: " + "; ".join(wrong))
                continue
            wrong = differences(expected_after(poll_frame(lines, leading, BLOCK)), dump)
            if wrong:
                problems.append("sentence %d %r: %s" % (leading, lines[leading],
                                                        "; ".join(wrong)))
            elif dump["fixValid"] == "1":
                point, why = track_point_of(dump)
                if why:
                    problems.append(why)
                fixes.append(point)
            state["next"] = leading + 1

    env = dict(os.environ)
    env.pop("GPS_COM1", None)
    with open(os.path.join(work, "stderr"), "w+b") as errors:
        proc = subprocess.Popen([program, script_path], stdout=subprocess.PIPE, stderr=errors,
                                stdin=subprocess.DEVNULL, cwd=work, env=env)
        os.set_blocking(proc.stdout.fileno(), False)
        try:
            drive(proc, master, lines, transcript, sent, state, check_dumps)
            code = proc.wait(timeout=30)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            if state["hung_up_at"] is None:
                os.close(master)
            os.close(slave)
        errors.seek(0)
        stderr = errors.read().decode(errors="replace")
    check_dumps()

    report = "\n--- transcript ---\n%s\n--- stderr ---\n%s" % (transcript.text(), stderr)
    if code != 0:
        fail("vela5-script exited with %d%s" % (code, report))
    if problems:
        fail("\n".join(problems) + report)
    if sorted(c for c in checked if c is not None) != list(range(len(lines))):
        fail("the dumps checked sentences %r, not each of the %d once%s"
             % (checked, len(lines), report))
    if sorted(set(fixes)) != list(range(len(TRACK))):
        fail("the fixes stood for track points %r, not %r%s"
             % (fixes, list(range(len(TRACK))), report))
    # Each poll read what was sent for it: a full block at once, a short one when the
    # bounded wait ran out; after the hang-up every read fails.
    expected_polls = [len(block) if leading is not None else None for leading, block in sent]
    hung_up_at = state["hung_up_at"]
    got = transcript.polls
    if hung_up_at is None or got[:hung_up_at] != expected_polls[:hung_up_at]:
        fail("polls read %r, sent %r%s" % (got, expected_polls, report))
    if not got[hung_up_at:] or any(count is not None for count in got[hung_up_at:]):
        fail("polls after the hang-up read %r, expected failures%s" % (got[hung_up_at:],
                                                                       report))
    print("%d sentences through a pseudo-terminal decoded as the track; the hang-up failed "
          "the reads" % len(lines))


def drive(proc, master, lines, transcript, sent, state, check_dumps):
    """Answers every purge with the stream from the next sentence until the program ends."""
    out = proc.stdout.fileno()
    deadline = time.monotonic() + RUN_SECONDS
    pending = b""  # the rest of the block for the current poll
    next_write = 0.0

    def read_output():
        while True:
            try:
                data = os.read(out, 65536)
            except BlockingIOError:
                return True
            if not data:
                return False
            transcript.feed(data)

    while True:
        now = time.monotonic()
        if now > deadline:
            fail("no end after %d s; transcript so far:\n%s" % (RUN_SECONDS,
                                                                transcript.text()))
        watched = [out] + ([master] if state["hung_up_at"] is None else [])
        wait = max(0.0, next_write - now) if pending else 1.0
        ready, _, _ = select.select(watched, [], [], wait)
        if out in ready and not read_output():
            return
        if master in ready:
            packet = os.read(master, 4096)
            if packet[0] & termios.TIOCPKT_FLUSHREAD:
                # The dumps of the poll before were written before this purge.
                read_output()
                check_dumps()
                leading = state["next"]
                if leading < len(lines):
                    pending = b"".join(lines[leading:])[:BLOCK]
                    sent.append((leading, pending))
                    next_write = time.monotonic()
                else:
                    os.close(master)  # the receiver is unplugged
                    state["hung_up_at"] = len(sent)
                    sent.append((None, b""))
                    pending = b""
        if pending and time.monotonic() >= next_write and state["hung_up_at"] is None:
            os.write(master, pending[:CHUNK])
            pending = pending[CHUNK:]
            next_write += CHUNK_SECONDS


if __name__ == "__main__":
    main()
