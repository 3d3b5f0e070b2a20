"""Runs of vela5-script over a phone source: the script, its run, its transcript, and the
main of a test that runs it on a private system bus."""

import os
import sys
import tempfile

import phone_bus as pb  # first: it finds the peers folder
from gpsbabel_track import DUMP_FIELDS, Transcript, fail, run_script


def go_script(source, polls):
    dump = "dump " + " ".join(DUMP_FIELDS)
    lines = ["screen 240 320", "timeout 120", "port 1 source " + source,
             "answer ok",  # the driving warning
             "command 40017", "command 40026", "command 40036", "command 40042",  # 1 4800 8N1 Go
             "answer ok", dump]
    lines += ["key space", dump] * polls
    return "\n".join(lines) + "\n"


def no_port_script(source):
    """Choosing `source` as the port and pressing Go: "no port!", and no port open."""
    return "\n".join([
        "port 1 source " + source, "answer ok", "command 40017",
        'expect box "Message" "no port!"', "answer ok", "expect portHandle=none"]) + "\n"


def run(program, work, script, on_dump=None):
    """Runs the script; `on_dump(transcript, proc)` is called at each new dump."""
    path = os.path.join(work, "phone.script")
    with open(path, "w", encoding="ascii") as f:
        f.write(script)
    transcript = Transcript()

    def drive(proc):
        for data in iter(lambda: os.read(proc.stdout.fileno(), 65536), b""):
            seen = len(transcript.dumps)
            transcript.feed(data)
            if on_dump and len(transcript.dumps) > seen:
                on_dump(transcript, proc)

    code, stderr = run_script(program, path, work, drive)
    return code, transcript, "\n--- transcript ---\n%s\n--- stderr ---\n%s" % (
        transcript.text(), stderr)


def main_on_bus(name, prefix, checks):
    """Runs each of `checks(program, work, bus)` in one work folder named from `prefix`, on one
    private system bus; `name` is the test's file name, for its usage."""
    if len(sys.argv) not in (2, 3):  # the window program may follow; unused here
        fail("usage: %s PATH-OF-vela5-script" % name)
    program = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix=prefix) as work:
        bus = pb.Bus()
        try:
            for check in checks:
                check(program, work, bus)
        finally:
            bus.stop()
