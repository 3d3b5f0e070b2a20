#!/usr/bin/env bash
# Start-up of the real window beside a plain Qt 6 window (bench/trivial_window.cpp), and beside
# the same window showing one line of text in a label ("text"), whole process against whole
# process, on an X server of its own (Xvfb, 24 bits): the time from the
# fork to the first pixels drawn on the screen, and, REST_MS after that, resident and
# proportional memory and the shared libraries mapped (bench/first_frame.cpp). vela5's first
# frame is its window with the driving warning over it, as at every start.
#
# usage: bench/first_frame.sh [BUILD_DIR] [RUNS] [REST_MS] [-- NAME PROGRAM ARGS...]
#   BUILD_DIR  a Release build (default build-bench); RUNS pairs (default 41); REST_MS
#   (default 1500). Further programs, each after "--", join the turns (an earlier build's
#   vela5, say).
# Prints a line a run, the medians, and the ratios of each median to the plain window's.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build-bench}" && pwd)
runs=${2:-41}
rest=${3:-1500}
shift $(($# < 3 ? $# : 3))
ninja -C "$build" vela5 trivial_window first_frame >/dev/null

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export QT_QPA_PLATFORM=xcb VELA5_SCREEN=240x320

"$build/bench/first_frame" "$runs" "$rest" \
  -- window "$build/bench/trivial_window" \
  -- text "$build/bench/trivial_window" "Do not operate this program while driving!" \
  -- vela5 "$build/vela5" "$@" | tee "$work/out"
awk '$1 == "median" { frame[$2] = $3; rss[$2] = $4; pss[$2] = $5; libs[$2] = $6 }
     END {
       for (name in frame) if (name != "window")
         printf "ratio %s/window frame %.2f rss %.2f pss %.2f libraries %d/%d\n", name,
                frame[name] / frame["window"], rss[name] / rss["window"],
                pss[name] / pss["window"], libs[name], libs["window"]
     }' "$work/out"
