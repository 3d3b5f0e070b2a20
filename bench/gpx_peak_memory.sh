#!/usr/bin/env bash
# Peak resident memory of a whole vela5-script process that loads a GPX file of 30 MB (under
# the 32 MiB limit) by Autolog > "load", for each shape of file that costs a reader memory,
# beside the same process loading a one-point file (its start-up, to take off). Prints one line
# a shape: its name, its size, the peak in KB, and the peak above the one-point run in units of
# the file's size (the bound is 2 and a few MB).
#
# usage: bench/gpx_peak_memory.sh [BUILD_DIR]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build-bench}" && pwd)
ninja -C "$build" vela5-script >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME="$work/state"

python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
size = 30 * 1000 * 1000
head = ('<?xml version="1.0"?>\n<gpx version="1.1" creator="bench" '
        'xmlns="http://www.topografix.com/GPX/1/1">')
point = "<wpt lat='1' lon='2'/>"
trkpt = '<trkpt lat="12.980398" lon="80.220582"><time>2026-12-24T12:35:19Z</time></trkpt>\n'
tag = "<e " + " ".join("a%d=''" % i for i in range(95000)) + "/>"  # just under 1 MiB
nest = ("".join("<n%d%s>" % (i, "x" * 16000) for i in range(62)) +
        "".join("</n%d%s>" % (i, "x" * 16000) for i in reversed(range(62))))
room = size - len(head) - 200
shapes = {
    "one_point": point,
    "track": "<trk><trkseg>\n" + trkpt * (room // len(trkpt)) + "</trkseg></trk>",
    "nested_10M": "<a>" * (room // 3),
    "comment": "<!--" + "c" * room + "-->" + point,
    "attribute_value": "<wpt lat='1' lon='2' x='" + "v" * room + "'/>",
    "attributes": "<wpt lat='1' lon='2' " + " ".join("a%d=''" % i for i in range(room // 12)) + "/>",
    "element_name": "<" + "n" * room + "/>" + point,
    "text": "<wpt lat='1' lon='2'><cmt>" + "t" * room + "</cmt></wpt>",
    "tags_of_1MiB": tag * (room // len(tag)) + point,
    "long_names_62_deep": nest * (room // len(nest)) + point,
}
for name, body in shapes.items():
    with open("%s/%s.gpx" % (work, name), "w") as out:
        out.write(head + body + ("</gpx>\n" if name != "nested_10M" else ""))
PY

peak() {
    cat >"$work/load.script" <<SCRIPT
answer ok
menu "Tools" "Autolog" "load"
answer ok
dialog press 6
file $work/$1.gpx
answer ok
SCRIPT
    /usr/bin/time -f %M -o "$work/rss" "$build/vela5-script" "$work/load.script" >/dev/null
    tail -n 1 "$work/rss"
}
base=$(peak one_point)
echo "one_point $(stat -c %s "$work/one_point.gpx") B  $base KB"
for shape in track nested_10M comment attribute_value attributes element_name text \
    tags_of_1MiB long_names_62_deep; do
    bytes=$(stat -c %s "$work/$shape.gpx")
    kb=$(peak "$shape")
    echo "$shape $bytes B  $kb KB  $(python3 -c "print('%.2f' % (($kb - $base) * 1024 / $bytes))") x file above one_point"
done
