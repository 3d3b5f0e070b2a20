#!/usr/bin/env bash
# GPSBabel reading a GPX track (the benchmarks leave ours, 5000 points, in the file named) into
# unicsv, whole process, beside the same on a one-point track: its start-up, to take off.
# Prints "gpsbabel_ms" and "gpsbabel_startup_ms", medians of RUNS runs each.
#
# usage: bench/compare_gpsbabel.sh TRACK.gpx [RUNS]
set -euo pipefail
track=$1
runs=${2:-7}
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
python3 - "$track" "$work/one.gpx" "$runs" <<'PY'
import statistics, subprocess, sys, time
track, one, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
def median_ms(path):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(["gpsbabel", "-t", "-i", "gpx", "-f", path, "-o", "unicsv", "-F",
                        "/dev/null"], check=True)
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)
print("gpsbabel_ms %.3f" % median_ms(track))
print("gpsbabel_startup_ms %.3f" % median_ms(one))
PY
