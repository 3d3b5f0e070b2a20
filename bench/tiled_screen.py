#!/usr/bin/env python3
"""One screen's pixels of an MBTiles file at level 17: ours beside gdal_translate -srcwin.

usage: bench/tiled_screen.py [BUILD_DIR] [ROUNDS]

For each tile kind (aerial JPEG, street PNG, bench/make_mbtiles) and screen (240 x 320, 480 x
640), two files are written under $TILED_BENCH_DIR (default /var/tmp): the tiles under one
screen placed 100 pixels from the west and 60 from the north edge of a tile (2 x 2 tiles for
240 x 320, 3 x 3 for 480 x 640), and one of those tiles alone. Each side's marginal cost is
its run on the screen less its run on one tile, pair by pair:
- GDAL: `gdal_translate -of MEM -srcwin 100 60 W H` of the screen file (its MBTiles driver;
  the pixels copied into memory, nothing written) beside the same command with a 1 x 1
  window, whole processes, in an order drawn per pair, ROUNDS pairs (default 41);
- ours: BM_TiledScreen (bench/tiled_map_bench.cpp), in the benchmark process: the map opened
  on the screen file (its tiles decoded and copied into the window) beside the map opened on
  the one-tile file, in turns, 200 pairs.
Prints a markdown table: medians, the interquartile range in brackets.
"""

import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCREENS = [(240, 320), (480, 640)]
OFFSET = (100, 60)


def quartiles(values):
    q = statistics.quantiles(values, n=4)
    return statistics.median(values), q[0], q[2]


def gdal_pairs(path, width, height, rounds):
    def once(w, h):
        start = time.perf_counter()
        subprocess.run(["gdal_translate", "-q", "-of", "MEM", "-srcwin", str(OFFSET[0]),
                        str(OFFSET[1]), str(w), str(h), path, ""], check=True)
        return time.perf_counter() - start

    rng = random.Random(7)
    differences, screens, ones = [], [], []
    for _ in range(rounds):
        if rng.random() < 0.5:
            screen, one = once(width, height), once(1, 1)
        else:
            one, screen = once(1, 1), once(width, height)
        differences.append(screen - one)
        screens.append(screen)
        ones.append(one)
    return differences, screens, ones


def ours(build, screen_file, one_file):
    out = subprocess.run([os.path.join(build, "bench", "benchmarks"),
                          "--benchmark_filter=BM_TiledScreen", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True,
                         env=dict(os.environ, VELA5_TILED_SCREEN=screen_file + ":" + one_file))
    run = json.loads(out.stdout)["benchmarks"][0]
    return run["marginal_ms"], run["screen_open_ms"], run["one_tile_open_ms"]


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-bench"))
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 41
    subprocess.run(["ninja", "-C", build, "benchmarks", "make_mbtiles"], check=True,
                   stdout=subprocess.DEVNULL)
    work = tempfile.mkdtemp(dir=os.environ.get("TILED_BENCH_DIR", "/var/tmp"),
                            prefix="tiled-screen.")
    try:
        print("| Tiles | Screen | Tiles decoded | Method | Ours | gdal_translate | Ratio | Goal | Met |")
        print("|---|---|---|---|---|---|---|---|---|")
        for kind in ("aerial", "street"):
            for width, height in SCREENS:
                columns = (OFFSET[0] + width - 1) // 256 + 1
                rows = (OFFSET[1] + height - 1) // 256 + 1
                screen_file = os.path.join(work, "%s-%d.mbtiles" % (kind, width))
                one_file = os.path.join(work, "%s-%d-one.mbtiles" % (kind, width))
                make = os.path.join(build, "bench", "make_mbtiles")
                for path, only in ((screen_file, [columns, rows]), (one_file, [1, 1])):
                    subprocess.run([make, path, kind, "64", "48", "--only", "3", "3"] +
                                   [str(v) for v in only], check=True,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                g, g_screen, g_one = gdal_pairs(screen_file, width, height, rounds)
                o, o_screen, o_one = ours(build, screen_file, one_file)
                gm, g25, g75 = (v * 1e3 for v in quartiles(g))
                print("| %s | %d x %d | %d | marginal: screen less one tile, paired | %.2f ms | "
                      "%.2f ms (%.2f-%.2f) | %.2f | at most half (<= 0.5) | %s |"
                      % (kind, width, height, columns * rows, o, gm, g25, g75, o / gm,
                         "yes" if o / gm <= 0.5 else "**no**"))
                print("| %s | %d x %d | %d | the screen's run, whole / 1 x 1's run | "
                      "%.2f / %.2f ms (in process) | %.1f / %.1f ms (whole process) | | | |"
                      % (kind, width, height, columns * rows, o_screen, o_one,
                         statistics.median(g_screen) * 1e3, statistics.median(g_one) * 1e3))
                sys.stdout.flush()
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
