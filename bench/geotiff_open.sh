#!/usr/bin/env bash
# Opening a map, whole process against whole process: vela5-script (no display, a 480 x 640
# screen) started, "Load" given the map, its first screen painted and written to a PNG, and
# the program ended. Four maps: none (the start-up alone), a small image map (a 1300 x 900
# GeoTIFF in degrees without overviews, decoded whole and calibrated by its tags), a
# 20000 x 20000 cloud-optimised GeoTIFF of JPEG tiles in UTM 32N (made from the same raster by
# gdal_translate -of COG -outsize: 512-pixel tiles, six overviews) and the same 20000 x 20000
# image as a plain striped GeoTIFF (JPEG strips of 16 rows, no overviews). The runs take turns;
# each prints its wall time (tenths of a millisecond) and peak resident memory in KiB (GNU
# time), then the medians.
#
# usage: bench/geotiff_open.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR  a Release build (default build-bench); RUNS each (default 21).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build-bench}" && pwd)
runs=${2:-21}
ninja -C "$build" vela5-script >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import sys
width, height = 1300, 900
data = bytearray()
for y in range(height):
    for x in range(width):
        data += bytes((x & 255, y & 255, (x >> 8) << 4 | (y >> 8)))
open(sys.argv[1] + "/raster.raw", "wb").write(data)
open(sys.argv[1] + "/raster.hdr", "w").write(
    "ENVI\nsamples = %d\nlines = %d\nbands = 3\nheader offset = 0\nfile type = ENVI Standard\n"
    "data type = 1\ninterleave = bip\nbyte order = 0\n" % (width, height))
PY
cd "$work"
gdal_translate -q -colorinterp red,green,blue -a_srs EPSG:4326 -a_ullr 10 46.3 10.13 46.21 \
  raster.raw small.tif
gdal_translate -q -colorinterp red,green,blue -a_srs EPSG:32632 -a_ullr 420000 5110000 433000 \
  5101000 raster.raw utm.tif
gdal_translate -q -of COG -co COMPRESS=JPEG -outsize 20000 20000 -r bilinear utm.tif big.tif
gdal_translate -q -co COMPRESS=JPEG -outsize 20000 20000 -r bilinear utm.tif striped.tif

printf 'screen 480 640\nanswer ok\nscreenshot none.png\n' >none.script
printf 'screen 480 640\nanswer ok\ncommand 40006\nfile small.tif\nfile small.tif\n%s\n' \
  'screenshot small.png' >small.script
printf 'screen 480 640\nanswer ok\ncommand 40006\nfile big.tif\nscreenshot cog.png\n' >cog.script
printf 'screen 480 640\nanswer ok\ncommand 40006\nfile striped.tif\nscreenshot s.png\n' \
  >striped.script

for run in $(seq "$runs"); do
  for map in none small cog striped; do
    start=$(date +%s%N)
    QT_QPA_PLATFORM=offscreen XDG_STATE_HOME="$work/state" /usr/bin/time -f "%M" \
      -o time.out "$build/vela5-script" "$map.script" >"$map.out"
    end=$(date +%s%N)
    grep -q "^box \"Error\"" "$map.out" && { cat "$map.out"; exit 1; }
    echo "$map $run $(((end - start) / 100000)) $(cat time.out)"
  done
done | tee runs.out
awk '{ ms[$1] = ms[$1] " " $3; kib[$1] = kib[$1] " " $4 }
     function median(list,   n, v, i, j, t) {
       n = split(list, v, " ")
       for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] + 0 < v[i] + 0) {
         t = v[i]; v[i] = v[j]; v[j] = t }
       return v[int((n + 1) / 2)]
     }
     END { for (m in ms) printf "median %s %.1f ms %s KiB\n", m, median(ms[m]) / 10, median(kib[m]) }' \
  runs.out
