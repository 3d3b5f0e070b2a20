#!/usr/bin/env bash
# Times one LoadShapeSet of a million-vertex polyline set onto a fresh 2048 x 1024 generated
# surface, with the start-up pen size 2 and with 1-pixel lines, beside gdal_rasterize burning the same set into a raster of the same size, and
# the same set in UTM metres, turned into degrees by each side as it is drawn; and reports the
# peak memory of the load.
#
# usage: bench/compare_rasterize.sh [BUILD_DIR] [REPETITIONS] [JSON]
#   BUILD_DIR    a Release build with the benchmarks (default: build-bench beside bench/)
#   REPETITIONS  runs of each side (default 7)
#   JSON         also writes the medians and peaks to this file (for tools/run-bench)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-bench}
reps=${2:-7}
json=${3:-}
for tool in gdal_rasterize gdal_create ogr2ogr; do
  command -v $tool >/dev/null || { echo "$tool is not installed (gdal-bin)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$here/make_polyline_set.py" "$work/polylines"
# The same set in UTM metres (zone 44, whose central meridian is 81 E), as national data sets
# come: both sides turn it into degrees while drawing it onto the same degree raster.
ogr2ogr -q -s_srs EPSG:4326 -t_srs EPSG:32644 "$work/utm.shp" "$work/polylines.shp"
gdal_create -q -of GTiff -outsize 2048 1024 -bands 1 -ot Byte -a_srs EPSG:4326 \
    -a_ullr 80 13.25 80.5 13 "$work/degrees.tif"
# One short line in the same box: what a gdal_rasterize run costs before any vertex.
python3 "$here/make_polyline_set.py" "$work/tiny" 1 2 >/dev/null
ninja -C "$build" benchmarks >/dev/null
bench="$build/bench/benchmarks"

VELA5_SHAPES_SET="$work/polylines.shp" "$bench" --benchmark_filter='^BM_LoadShapeSet' \
    --benchmark_repetitions="$reps" --benchmark_out="$work/ours.json" \
    --benchmark_out_format=json >/dev/null
VELA5_SHAPES_SET="$work/utm.shp" "$bench" --benchmark_filter='^BM_LoadShapeSet/pen:1' \
    --benchmark_repetitions="$reps" --benchmark_out="$work/ours_utm.json" \
    --benchmark_out_format=json >/dev/null

# Peak resident memory of one load, and of the same process whose load finds no set.
VELA5_SHAPES_SET="$work/polylines.shp" /usr/bin/time -f %M -o "$work/rss_load" \
    "$bench" --benchmark_filter='^BM_LoadShapeSet/pen:2' --benchmark_min_time=0 >/dev/null
VELA5_SHAPES_SET="$work/absent.shp" /usr/bin/time -f %M -o "$work/rss_none" \
    "$bench" --benchmark_filter='^BM_LoadShapeSet/pen:2' --benchmark_min_time=0 >/dev/null 2>&1 || true
/usr/bin/time -f %M -o "$work/rss_gdal" gdal_rasterize -q -burn 255 -ot Byte -ts 2048 1024 \
    -te 80 13 80.5 13.25 -of GTiff "$work/polylines.shp" "$work/rss.tif"

python3 - "$work" "$reps" "$json" <<'EOF'
import json, os, shutil, statistics, subprocess, sys, time

work, reps, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]

def gdal(name):
    out = os.path.join(work, name + ".tif")
    times = []
    for _ in range(reps):
        if os.path.exists(out):
            os.remove(out)
        start = time.perf_counter()
        subprocess.run(["gdal_rasterize", "-q", "-burn", "255", "-ot", "Byte",
                        "-ts", "2048", "1024", "-te", "80", "13", "80.5", "13.25",
                        "-of", "GTiff", os.path.join(work, name + ".shp"), out], check=True)
        times.append((time.perf_counter() - start) * 1000.0)
    return times

def gdal_into_degrees():
    """gdal_rasterize of the UTM set into a fresh copy of the degree raster, which makes it
    reproject every vertex; the copy is made outside the timing."""
    out = os.path.join(work, "burnt.tif")
    times = []
    for _ in range(reps):
        shutil.copyfile(os.path.join(work, "degrees.tif"), out)
        start = time.perf_counter()
        subprocess.run(["gdal_rasterize", "-q", "-burn", "255", os.path.join(work, "utm.shp"),
                        out], check=True, capture_output=True)
        times.append((time.perf_counter() - start) * 1000.0)
    return times

def iterations(name, pen):
    with open(os.path.join(work, name)) as f:
        runs = json.load(f)["benchmarks"]
    return [r["real_time"] for r in runs
            if r.get("run_type") == "iteration" and r["name"].startswith(f"BM_LoadShapeSet/pen:{pen}/")]
def ours(pen):
    return iterations("ours.json", pen)
theirs = gdal("polylines")
ours_utm = iterations("ours_utm.json", 1)
theirs_utm = gdal_into_degrees()
startup = gdal("tiny")
def rss(name):
    with open(os.path.join(work, name)) as f:
        return int(f.read().split()[-1])

size = sum(os.path.getsize(os.path.join(work, "polylines." + e)) for e in ("shp", "shx", "dbf"))
t, s = statistics.median(theirs), statistics.median(startup)
print(f"set: 10000 polylines x 100 vertices, {size} bytes (.shp+.shx+.dbf), 2048 x 1024, {reps} runs each")
print(f"gdal_rasterize            median {t:8.1f} ms  min {min(theirs):8.1f} ms  (whole process)")
print(f"gdal_rasterize, 1 line    median {s:8.1f} ms  min {min(startup):8.1f} ms  (its start-up)")
for pen in (2, 1):
    times = ours(pen)
    o = statistics.median(times)
    print(f"LoadShapeSet, pen {pen}       median {o:8.1f} ms  min {min(times):8.1f} ms")
    print(f"  ratio gdal_rasterize / LoadShapeSet: {t / o:.2f} (medians),"
          f" {(t - s) / o:.2f} without gdal's start-up (above 1: we are faster)")
u, g = statistics.median(ours_utm), statistics.median(theirs_utm)
print(f"the set in UTM metres, pen 1: LoadShapeSet median {u:8.1f} ms, gdal_rasterize into the "
      f"degree raster median {g:8.1f} ms (whole process)")
print(f"peak RSS, load:        {rss('rss_load')} KB")
print(f"peak RSS, no set:      {rss('rss_none')} KB")
print(f"load's own peak:       {rss('rss_load') - rss('rss_none')} KB"
      f" (surface + backup {2 * 2048 * 1024 // 1024} KB, set files {size // 1024} KB)")
print(f"peak RSS, gdal_rasterize: {rss('rss_gdal')} KB")
if out:
    with open(out, "w") as f:
        json.dump({"gdal_ms": t, "gdal_startup_ms": s,
                   "ours_ms": {str(pen): statistics.median(ours(pen)) for pen in (2, 1)},
                   "utm_ours_ms": u, "utm_gdal_ms": g,
                   "rss_kb": {n: rss("rss_" + n) for n in ("load", "none", "gdal")}}, f)
EOF
