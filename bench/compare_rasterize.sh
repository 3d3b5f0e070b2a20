#!/usr/bin/env bash
# Our shapefile load beside gdal_rasterize, each as a whole process on the same files:
# vela5-script loading a set onto a fresh 2048 x 1024 generated surface (Shape > "load", the
# surface, every record drawn with its label and classes, the backup copy), and gdal_rasterize
# burning the same set into a 2048 x 1024 byte raster kept in memory (-of MEM: no file written).
#
# Two sets at 0.25, 1 and 4 million vertices: "long", random walks of steps up to about 8
# pixels with only an ID in the .dbf, and "roads", lines of 2 to 4 pixel steps with a name, a
# feature class and a road class per record (bench/make_polyline_set.py). Ours runs with pen
# 1 and with the start-up pen 2. Every run of a round is made once, in an order shuffled per
# round, each beside a run of the same side on a one-record set of the same box and fields,
# the two back to back; the figures are medians over the rounds with their interquartile range:
#   whole process   the elapsed time and peak RSS of the process, start-up included;
#   marginal        per vertex: the paired one-record run (its start-up, the surface and the
#                   label font) taken off, pair by pair, divided by the vertices, in elapsed
#                   time and in CPU time (user + system, which other work on a shared
#                   machine disturbs less); for memory the peaks' difference.
# A "utm" set, the long 1 million vertex one in UTM metres (zone 44) with its .prj, as
# national data sets come: both sides turn every vertex into degrees while drawing it onto
# the same degree raster, with pen 1. gdal_rasterize reprojects only into a raster that exists
# already, so it reads the set through an OGR VRT warped layer (its target EPSG:4326, PROJ
# turning each vertex as gdal_rasterize itself would; the same pixels as a burn into a degree
# GeoTIFF) and burns, like every other row, a raster kept in memory (-of MEM).
# Then a 10 million vertex roads set: our load's own peak RSS (beside a run whose file dialog
# is cancelled: the same process without surfaces) against the two surfaces plus 32 MB, and
# the time per vertex (a one-record load made straight before each taken off) against the 1
# million vertex set's.
#
# usage: bench/compare_rasterize.sh [BUILD_DIR] [ROUNDS] [JSON]
#   BUILD_DIR  a Release build (default: build-bench beside bench/)
#   ROUNDS     rounds of runs (default 11)
#   JSON       also writes the rows to this file (for tools/run-bench)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build-bench}" && pwd)
rounds=${2:-11}
json=${3:-}
for tool in gdal_rasterize ogr2ogr; do
    command -v $tool >/dev/null || { echo "$tool is not installed (gdal-bin)" >&2; exit 1; }
done
ninja -C "$build" vela5-script >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "making the sets..." >&2
for kind in long roads; do
    flag=$([ "$kind" = roads ] && echo --roads || true)
    per=$([ "$kind" = roads ] && echo 200 || echo 100)
    for vertices in 250000 1000000 4000000; do
        python3 "$here/make_polyline_set.py" "$work/$kind-$vertices" $((vertices / per)) "$per" $flag >/dev/null
    done
    python3 "$here/make_polyline_set.py" "$work/$kind-tiny" 1 2 $flag >/dev/null
done
python3 "$here/make_polyline_set.py" "$work/roads-10000000" 50000 200 --roads >/dev/null
for size in 1000000 tiny; do
    ogr2ogr -q -s_srs EPSG:4326 -t_srs EPSG:32644 "$work/utm-$size.shp" "$work/long-$size.shp"
done
# ogr2ogr gives a set the box of its own vertices; the one-record set gets the big set's box
# (bytes 36 to 67 of both headers), so that both loads make the same surfaces.
python3 - "$work" <<'PATCH'
import sys
work = sys.argv[1]
for ext in ("shp", "shx"):
    with open(f"{work}/utm-1000000.{ext}", "rb") as f:
        box = f.read(68)[36:68]
    with open(f"{work}/utm-tiny.{ext}", "r+b") as f:
        f.seek(36)
        f.write(box)
PATCH
for size in 1000000 tiny; do
    cat >"$work/utm-$size.vrt" <<VRT
<OGRVRTDataSource>
  <OGRVRTWarpedLayer>
    <OGRVRTLayer name="utm-$size"><SrcDataSource>$work/utm-$size.shp</SrcDataSource></OGRVRTLayer>
    <TargetSRS>EPSG:4326</TargetSRS>
  </OGRVRTWarpedLayer>
</OGRVRTDataSource>
VRT
done

python3 - "$build/vela5-script" "$work" "$rounds" "$json" <<'EOF'
import json, os, random, statistics, subprocess, sys, time

script_runner, work, rounds, out = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
SIZES = (250000, 1000000, 4000000)
PENS = {1: 40111, 2: 40096}

def script(name, pen, shp):
    path = os.path.join(work, name + ".script")
    answer = f"file {shp}\nanswer ok\nexpect mapLoaded=1 generatedMap=1\n" if shp else \
             "file cancel\nanswer ok\nexpect mapLoaded=0\n"
    with open(path, "w") as f:
        f.write(f"answer ok\ncommand {PENS[pen]}\ncommand 40094\ndialog press 6\n{answer}")
    return path

def run(command):
    """Elapsed seconds, peak RSS in KB and CPU seconds (user + system) of one whole process."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{' '.join(command)} failed: {child.stderr.read().decode()}")
    child.stderr.close()
    return elapsed, usage.ru_maxrss, usage.ru_utime + usage.ru_stime

def ours(pen, shp):
    return [script_runner, script(f"load-{pen}-{os.path.basename(shp)}", pen, shp)]

def gdal(shp):
    return ["gdal_rasterize", "-q", "-burn", "255", "-ot", "Byte", "-ts", "2048", "1024",
            "-te", "80", "13", "80.5", "13.25", "-of", "MEM", shp, os.path.join(work, "out")]

sides = {"pen 1": lambda shp: ours(1, shp), "pen 2": lambda shp: ours(2, shp), "gdal": gdal,
         "gdal, warped layer": lambda shp: gdal(shp[:-len("shp")] + "vrt")}
sets = [(kind, size) for kind in ("long", "roads") for size in SIZES]
jobs = [(side, kind, size) for side in ("pen 1", "pen 2", "gdal") for kind, size in sets]
jobs += [(side, "utm", 1000000) for side in ("pen 1", "gdal, warped layer")]
def load():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]

# Each run on a set is paired with a run of the same side on its one-record set, the two back
# to back in an order drawn per pair: the machine's speed drifts over seconds, and a pair sees
# the same drift, which a one-record run from elsewhere in the round would not.
load_before = load()
times = {job: [] for job in jobs}
cpus = {job: [] for job in jobs}
peaks = {job: [] for job in jobs}
tiny_times = {job: [] for job in jobs}
tiny_cpus = {job: [] for job in jobs}
tiny_peaks = {job: [] for job in jobs}
for r in range(rounds):
    print(f"round {r + 1} of {rounds}", file=sys.stderr)
    order = jobs[:]
    random.Random(r).shuffle(order)
    for n, job in enumerate(order):
        side, kind, size = job
        pair = [(size, times, cpus, peaks), ("tiny", tiny_times, tiny_cpus, tiny_peaks)]
        random.Random(r * len(order) + n).shuffle(pair)
        for each, elapsed_of, cpu_of, peak_of in pair:
            elapsed, peak, cpu = run(sides[side](os.path.join(work, f"{kind}-{each}.shp")))
            elapsed_of[job].append(elapsed)
            cpu_of[job].append(cpu)
            peak_of[job].append(peak)

def spread(values):
    """Median and interquartile range."""
    q = statistics.quantiles(values, n=4) if len(values) > 1 else values * 3
    return statistics.median(values), q[0], q[2]

rows = []
cases = [(kind, size, pen, "gdal") for kind in ("long", "roads") for size in SIZES
         for pen in ("pen 1", "pen 2")]
cases.append(("utm", 1000000, "pen 1", "gdal, warped layer"))
for kind, size, pen, peer in cases:
    row = {"set": kind, "vertices": size, "pen": pen}
    for name, side in (("ours", pen), ("gdal", peer)):
        job = (side, kind, size)
        whole = times[job]
        marginal = [(a - b) / size * 1e9 for a, b in zip(whole, tiny_times[job])]
        cpu = [(a - b) / size * 1e9 for a, b in zip(cpus[job], tiny_cpus[job])]
        row[name] = {
            "whole_ms": [v * 1000 for v in spread(whole)],
            "marginal_ns": list(spread(marginal)),
            "marginal_cpu_ns": list(spread(cpu)),
            "peak_mb": statistics.median(peaks[job]) / 1024,
            "marginal_peak_mb": (statistics.median(peaks[job]) -
                                 statistics.median(tiny_peaks[job])) / 1024,
        }
    rows.append(row)

# Scale: 10 million vertices, against the process whose load finds no set.
print("10 million vertices...", file=sys.stderr)
big = os.path.join(work, "roads-10000000.shp")
scale = {"peak": [], "none": [], "ns_10m": [], "ns_1m": []}
tiny_roads = os.path.join(work, "roads-tiny.shp")
for r in range(max(3, rounds // 3)):
    # Each load's time per vertex against a one-record load made straight before it.
    tiny = run(ours(2, tiny_roads))[0]
    elapsed, peak, _ = run(ours(2, big))
    scale["ns_10m"].append((elapsed - tiny) / 1e7 * 1e9)
    scale["peak"].append(peak)
    scale["none"].append(run([script_runner, script("cancel", 2, None)])[1])
    tiny = run(ours(2, tiny_roads))[0]
    million = run(ours(2, os.path.join(work, "roads-1000000.shp")))[0]
    scale["ns_1m"].append((million - tiny) / 1e6 * 1e9)
scale_row = {
    "own_peak_mb": (statistics.median(scale["peak"]) - statistics.median(scale["none"])) / 1024,
    "surfaces_mb": 2 * 2048 * 1024 / 2**20,
    "ns_10m": statistics.median(scale["ns_10m"]),
    "ns_1m": statistics.median(scale["ns_1m"]),
    "sizes_mb": sum(os.path.getsize(big[:-3] + e) for e in ("shp", "shx", "dbf")) / 2**20,
}

def ms(v):
    return f"{v[0]:.1f} ms ({v[1]:.1f}-{v[2]:.1f})"

def ns(v):
    return f"{v[0]:.1f} ns ({v[1]:.1f}-{v[2]:.1f})"

print(f"{rounds} rounds; medians with the interquartile range in brackets; ratio = ours / gdal;"
      f" load average {load_before} before, {load()} after")
print()
print("| Set | Vertices | Pen | Method | Ours | gdal_rasterize | Ratio | Goal | Met |")
print("|---|---|---|---|---|---|---|---|---|")
for row in rows:
    o, g = row["ours"], row["gdal"]
    label = f"| {row['set']} | {row['vertices'] / 1e6:g} M | {row['pen'][4:]} |"
    goal = row["set"] == "roads"
    ratio = o["marginal_ns"][0] / g["marginal_ns"][0]
    print(f"{label} whole process, time | {ms(o['whole_ms'])} | {ms(g['whole_ms'])} | "
          f"{o['whole_ms'][0] / g['whole_ms'][0]:.2f} | | |")
    print(f"{label} marginal, per vertex | {ns(o['marginal_ns'])} | {ns(g['marginal_ns'])} | "
          f"{ratio:.2f} | {'3x faster (<= 0.33)' if goal else ''} | "
          f"{('yes' if ratio <= 1 / 3 else '**no**') if goal else ''} |")
    print(f"{label} marginal, CPU per vertex | {ns(o['marginal_cpu_ns'])} | "
          f"{ns(g['marginal_cpu_ns'])} | {o['marginal_cpu_ns'][0] / g['marginal_cpu_ns'][0]:.2f} | | |")
    print(f"{label} whole process, peak RSS | {o['peak_mb']:.1f} MB | {g['peak_mb']:.1f} MB | "
          f"{o['peak_mb'] / g['peak_mb']:.2f} | | |")
    print(f"{label} marginal, peak RSS | {o['marginal_peak_mb']:.1f} MB | "
          f"{g['marginal_peak_mb']:.1f} MB | | | |")
s = scale_row
print()
print(f"10 M vertices (roads, {s['sizes_mb']:.0f} MB of files), pen 2: the load's own peak RSS "
      f"{s['own_peak_mb']:.1f} MB against the surfaces + 32 MB = {s['surfaces_mb'] + 32:.0f} MB "
      f"({'met' if s['own_peak_mb'] < s['surfaces_mb'] + 32 else 'NOT met'}); "
      f"{s['ns_10m']:.1f} ns a vertex at 10 M against {s['ns_1m']:.1f} ns at 1 M")
if out:
    with open(out, "w") as f:
        json.dump({"rounds": rounds, "rows": rows, "scale": scale_row}, f)
EOF
