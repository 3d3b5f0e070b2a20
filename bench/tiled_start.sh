#!/usr/bin/env bash
# The real window started with an MBTiles file on its command line, whole process against whole
# process: a small file (4 MB; 8 MB for screens larger than 240 x 320) against 1 GB and 4 GB
# ones (bench/make_mbtiles, aerial JPEG tiles, each file's first window wholly covered by
# tiles), and the same start without a file, on an X
# server of its own (bench/first_frame.cpp). The start's box is answered by a play script
# (vela5 --play, pace 0), as a person's OK would; the map is opened after it. The frame is the
# last drawing before REST_MS of quiet, the map's first window on the screen; the memory is
# read then. The four take turns. With "cold" the page cache is dropped before every run.
#
# usage: bench/tiled_start.sh [BUILD_DIR] [RUNS] [REST_MS] [warm|cold] [SCREEN]
#   BUILD_DIR a Release build (default build-bench); RUNS of each (default 21); REST_MS
#   (default 1500); SCREEN (default 480x640). The files are written under $TILED_BENCH_DIR
#   (default /var/tmp, a disk) and removed at the end.
# Prints first_frame's lines, then the medians of the paired differences: the small file's run
# less the run without a file beside it, and the 1 GB and 4 GB runs less the small one's.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build-bench}" && pwd)
runs=${2:-21}
rest=${3:-1500}
cache=${4:-warm}
screen=${5:-480x640}
ninja -C "$build" vela5 first_frame make_mbtiles >/dev/null

work=$(mktemp -d)
tiles=$(mktemp -d "${TILED_BENCH_DIR:-/var/tmp}/tiled-start.XXXXXX")
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work" "$tiles"' EXIT
# The small file: 4 MB covers the first window of a 240 x 320 screen (5 x 5 tiles); a larger
# screen's (10 x 10 tiles at 480 x 640) takes 8 MB.
small=4
smallWidth=10
if [ "$screen" != 240x320 ]; then small=8; smallWidth=14; fi
"$build/bench/make_mbtiles" "$tiles/small.mbtiles" aerial "$small" "$smallWidth" 2>/dev/null >&2
for size in 1024 4096; do
    "$build/bench/make_mbtiles" "$tiles/$size.mbtiles" aerial "$size" 1000 2>/dev/null >&2
done
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export QT_QPA_PLATFORM=xcb
if [ "$cache" = cold ]; then
    sync
    export FIRST_FRAME_BEFORE="echo 1 > /proc/sys/vm/drop_caches"
fi

printf 'screen %s %s\nanswer ok\nwait 60\n' "${screen%x*}" "${screen#*x}" >"$work/start.script"
play=("$build/vela5" --play "$work/start.script" --pace 0)
FIRST_FRAME_SETTLED=1 "$build/bench/first_frame" "$runs" "$rest" \
  -- none "${play[@]}" \
  -- small "${play[@]}" "$tiles/small.mbtiles" \
  -- 1g "${play[@]}" "$tiles/1024.mbtiles" \
  -- 4g "${play[@]}" "$tiles/4096.mbtiles" 2>/dev/null | grep -v '^[>b]' | tee "$work/out"
python3 - "$work/out" <<'EOF'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    f = line.split()
    if f[0] not in ("median", "box", ">"):
        runs.setdefault(f[0], {})[int(f[1])] = (float(f[2]), float(f[3]))
for name, base in (("small", "none"), ("1g", "small"), ("4g", "small")):
    pairs = [(runs[name][k][0] - runs[base][k][0], runs[name][k][1] - runs[base][k][1])
             for k in runs[name] if k in runs[base]]
    frame = statistics.median(p[0] for p in pairs)
    rss = statistics.median(p[1] for p in pairs) / 1024
    q = statistics.quantiles([p[0] for p in pairs], n=4)
    print(f"paired {name} - {base}: frame {frame:+.1f} ms ({q[0]:+.1f} to {q[2]:+.1f}), "
          f"RSS {rss:+.2f} MB")
EOF
