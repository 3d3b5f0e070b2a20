"""Runs of vela5-script over a phone source: the script, its run, its transcript."""

import os

from gpsbabel_track import DUMP_FIELDS, Transcript, run_script


def go_script(source, polls):
    dump = "dump " + " ".join(DUMP_FIELDS)
    lines = ["screen 240 320", "timeout 120", "port 1 source " + source,
             "answer ok",  # the driving warning
             "command 40017", "command 40026", "command 40036", "command 40042",  # 1 4800 8N1 Go
             "answer ok", dump]
    lines += ["key space", dump] * polls
    return "\n".join(lines) + "\n"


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
