#!/usr/bin/env bash
# Reading a GPX track of 5000 points (the benchmarks leave ours in the file named), each side a
# whole process beside its own run on a one-point track, the two back to back:
#   ours            vela5-script: Autolog > load of the track, through the program's dialogs
#                   and its "points read" box; the load also writes the autolog's journal (to
#                   a folder of this run), as every load does
#   unicsv          gpsbabel -t -i gpx -f TRACK -o unicsv -F /dev/null: reads the track and
#                   formats it as CSV
#   read            gpsbabel -t -i gpx -f TRACK: reads the track, writes nothing
# Every round runs the three sides once, in an order shuffled per round, and each side's pair
# in an order drawn per pair; a pair sees the same drift of a shared machine. The marginal
# cost of a side is the track's run less the one-point run, pair by pair. Prints, for each
# side, "SIDE_ms MEDIAN" (the marginal elapsed time), "SIDE_q1_ms" and "SIDE_q3_ms" (its
# quartiles), "SIDE_whole_ms" (the track's whole process) and "SIDE_cpu_ms" (the marginal in
# CPU time, user + system, which other work on a shared machine disturbs less).
#
# usage: bench/compare_gpsbabel.sh BUILD_DIR TRACK.gpx [ROUNDS]
set -euo pipefail
build=$(cd "$1" && pwd)
track=$(realpath "$2")
rounds=${3:-7}
command -v gpsbabel >/dev/null || { echo "gpsbabel is not installed" >&2; exit 1; }
ninja -C "$build" vela5-script >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/one.gpx" <<'GPX'
<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="vela5" xmlns="http://www.topografix.com/GPX/1/1">
 <trk><name>autolog</name><trkseg>
  <trkpt lat="12.9850082" lon="80.2250137"><time>2026-12-24T06:00:09Z</time></trkpt>
 </trkseg></trk>
</gpx>
GPX
export XDG_STATE_HOME="$work/state"
python3 - "$build/vela5-script" "$track" "$work" "$rounds" <<'PY'
import os, random, statistics, subprocess, sys, time
runner, track, work, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
one = os.path.join(work, "one.gpx")
points = {track: sum(line.count("<trkpt") for line in open(track)), one: 1}

def ours(path):
    script = os.path.join(work, f"load-{points[path]}.script")
    with open(script, "w") as f:
        f.write('answer ok\nmenu "Tools" "Autolog" "load"\nanswer ok\ndialog press 6\n'
                f'file {path}\nexpect box "points read" "{points[path]}"\nanswer ok\n')
    return [runner, script]

sides = {
    "ours": ours,
    "unicsv": lambda path: ["gpsbabel", "-t", "-i", "gpx", "-f", path, "-o", "unicsv", "-F",
                            "/dev/null"],
    "read": lambda path: ["gpsbabel", "-t", "-i", "gpx", "-f", path],
}

def run(command):
    """Elapsed and CPU (user + system) milliseconds of one whole process."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    if status != 0:
        sys.exit(f"{' '.join(command)} failed")
    return (time.perf_counter() - start) * 1000, (usage.ru_utime + usage.ru_stime) * 1000

whole = {side: [] for side in sides}
marginal = {side: [] for side in sides}
cpu = {side: [] for side in sides}
for r in range(rounds):
    order = list(sides)
    random.Random(r).shuffle(order)
    for n, side in enumerate(order):
        pair = [track, one]
        random.Random(r * len(order) + n).shuffle(pair)
        ms = {path: run(sides[side](path)) for path in pair}
        whole[side].append(ms[track][0])
        marginal[side].append(ms[track][0] - ms[one][0])
        cpu[side].append(ms[track][1] - ms[one][1])

for side in sides:
    q = statistics.quantiles(marginal[side], n=4) if rounds > 1 else marginal[side] * 3
    print(f"{side}_ms {statistics.median(marginal[side]):.3f}")
    print(f"{side}_q1_ms {q[0]:.3f}")
    print(f"{side}_q3_ms {q[2]:.3f}")
    print(f"{side}_whole_ms {statistics.median(whole[side]):.3f}")
    print(f"{side}_cpu_ms {statistics.median(cpu[side]):.3f}")
PY
