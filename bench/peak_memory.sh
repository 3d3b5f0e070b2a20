#!/usr/bin/env bash
# Peak resident memory of the real window (vela5 under Qt's offscreen platform, 240 x 320)
# with a 2048 x 2048 generated map and its backup, made by Shape > "load" of a one-line set
# whose box is square, beside the same run whose file dialog is cancelled (the baseline: the
# same windows and dialogs, no map). Prints "baseline KB", "map KB" and "surfaces KB" (what
# two 8-bit 2048 x 2048 surfaces hold).
#
# usage: bench/peak_memory.sh [BUILD_DIR]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build-bench}" && pwd)
ninja -C "$build" vela5 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The logs' journals of these runs go with them, not into the user's state folder.
export XDG_STATE_HOME="$work/state"
python3 "$here/make_polyline_set.py" "$work/square" 1 2 square >/dev/null

cat >"$work/baseline.script" <<SCRIPT
answer ok
command 40094              # Shape > "load", "Yes", cancel
dialog press 6
file cancel
answer ok                  # "can't find shape files"
run 3
expect mapLoaded=0
wait 1
SCRIPT
cat >"$work/map.script" <<SCRIPT
answer ok
command 40094              # Shape > "load", "Yes", the set
dialog press 6
file $work/square.shp
answer ok                  # "No image file loaded. Creating new empty 2048 wide image"
run 3
expect mapLoaded=1 generatedMap=1 imageWidth=2048 imageHeight=2048
wait 1
SCRIPT

peak() {
    QT_QPA_PLATFORM=offscreen /usr/bin/time -f %M -o "$work/rss" \
        "$build/vela5" --play "$work/$1.script" --pace 0 >/dev/null 2>"$work/errors" ||
        { cat "$work/errors" >&2; exit 1; }
    tail -n 1 "$work/rss"
}
echo "baseline $(peak baseline)"
echo "map $(peak map)"
echo "surfaces $((2 * 2048 * 2048 / 1024))"
