#!/usr/bin/env python3
"""Opens and closes the notebook dialog (ManLog, with a fix from a scripted receiver so that it
opens; "Clear", then "OK") and the shapefile dialog ("load", answered "No") COUNT times each, in the script front
end (vela5-script) and in the real window (vela5 --play under Qt's offscreen platform). Reads
the transcript as the program writes it and, at every thousandth pair, notes the time and the
process's resident memory (VmRSS). Prints one JSON object per front end:
    {"front end": ..., "ms per dialog": [one figure per thousand pairs], "rss kb": [...]}
where the ms per dialog of a thousand is its time divided by its 2000 dialogs, and rss kb
holds the memory at the start of the loop, after each thousand and at the end of the script.

usage: bench/dialog_churn.py BUILD_DIR [COUNT]   (COUNT a multiple of 1000, default 10000)
"""
import json
import os
import subprocess
import sys
import tempfile
import time

FIX = r"$GPGGA,063307.000,1259.6259,N,08015.1358,E,1,10,1.1,8.0,M,-86.3,M,,*70\r\n"
MARK = "> command 40007"  # each pair starts with the notebook's command


def script(count):
    lines = [
        "screen 240 320",
        "timeout 3600",
        f'port 1 bytes "{FIX}" repeat',
        "answer ok",  # the driving warning
        "command 40017",  # Set > Com "1", "4800", "8N1", "Go"
        "command 40026",
        "command 40036",
        "command 40042",
        "answer ok",  # "Starting GPS"
        "key space",  # a poll, so that a sentence is there
        "expect sentenceValid=1",
    ]
    for _ in range(count):
        # The notebook is cleared each time, so that it never fills.
        lines += ["command 40007", "dialog press 1008", "dialog press ok", "command 40094",
                  "dialog press 7"]
    # Holds the program still after the last pair, while its memory is read.
    lines.append("wait 1")
    return "\n".join(lines) + "\n"


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def churn(name, command, env, count):
    marks, rss = [], []
    seen = 0
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                               text=True, bufsize=1)
    for line in process.stdout:
        # The last thousand ends where the script holds the program still.
        ended = line.startswith("> wait")
        if line.startswith(MARK) or ended:
            if seen % 1000 == 0 or ended:
                marks.append(time.monotonic())
                rss.append(resident_kb(process.pid))
            seen += 0 if ended else 1
    process.wait()
    if process.returncode != 0 or seen != count:
        sys.exit(f"{name}: exit {process.returncode} after {seen} pairs\n{process.stderr.read()}")
    per_dialog = [(b - a) * 1000 / 2000 for a, b in zip(marks, marks[1:])]
    return {"front end": name, "ms per dialog": per_dialog, "rss kb": rss}


def main():
    build = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "churn.script")
        with open(path, "w") as f:
            f.write(script(count))
        # The logs' journals of these runs go with them, not into the user's state folder.
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
                   XDG_STATE_HOME=os.path.join(work, "state"))
        runs = [
            churn("script", ["stdbuf", "-oL", f"{build}/vela5-script", path], env, count),
            churn("window", ["stdbuf", "-oL", f"{build}/vela5", "--play", path, "--pace", "0"],
                  env, count),
        ]
    for run in runs:
        print(json.dumps(run))


main()
