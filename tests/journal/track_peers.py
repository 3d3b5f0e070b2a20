"""What the peers read of a track file: xmllint's verdict, and the points of each segment as
GPSBabel and as OGR read them."""

import re
import subprocess


def well_formed(path):
    return subprocess.run(["xmllint", "--noout", path], capture_output=True).returncode == 0


def gpsbabel_segments(path):
    """Points per segment of GPSBabel's own GPX of the file's tracks."""
    out = subprocess.run(["gpsbabel", "-t", "-i", "gpx", "-f", path, "-o", "gpx", "-F", "-"],
                         capture_output=True, text=True, check=True).stdout
    return [seg.count("<trkpt") for seg in re.findall(r"<trkseg>(.*?)</trkseg>", out, re.S)]


def ogr_segments(path):
    """Points per segment of OGR's track_points layer, by its track_seg_id."""
    out = subprocess.run(["ogrinfo", "-ro", "-al", "-q", path, "track_points"],
                         capture_output=True, text=True, check=True).stdout
    counts = {}
    for seg in re.findall(r"^\s*track_seg_id \(Integer\) = (\d+)", out, re.M):
        counts[int(seg)] = counts.get(int(seg), 0) + 1
    return [counts[k] for k in sorted(counts)]
