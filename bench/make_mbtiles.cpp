// Writes an MBTiles file for the tiled maps' benchmarks (bench/mbtiles_writer.h).
//
// usage: make_mbtiles OUT aerial|street MEGABYTES WIDTH [LON LAT] [--only COLUMN ROW COLUMNS ROWS]
//   A band WIDTH tiles wide of level 17, its north-west corner at LON LAT (default 10.07 E,
//   46.44 N), as many rows as make a file of about MEGABYTES. With --only, the finest level's
//   tiles of that rectangle of the band alone (columns and rows counted from its corner), and
//   the bounds and centre theirs: a file holding one screen's tiles.
// Prints the file's size, the finest level's first column and row (from the top) and its
// column and row counts.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/mbtiles_writer.h"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: make_mbtiles OUT aerial|street MEGABYTES WIDTH [LON LAT] "
                     "[--only COLUMN ROW COLUMNS ROWS]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);  // the street tiles' names need fonts
    MbtilesPlan plan;
    plan.path = argv[1];
    plan.aerial = std::strcmp(argv[2], "aerial") == 0;
    plan.bytes = static_cast<int64_t>(std::atof(argv[3]) * 1048576.0);
    plan.width = std::atoi(argv[4]);
    for (int i = 5; i < argc; ++i) {
        if (std::strcmp(argv[i], "--only") == 0 && i + 4 < argc) {
            for (int k = 0; k < 4; ++k) plan.only[k] = std::atoi(argv[i + 1 + k]);
            plan.cropped = true;
            i += 4;
        } else if (i + 1 < argc) {
            plan.west = std::atof(argv[i]);
            plan.north = std::atof(argv[i + 1]);
            ++i;
        }
    }
    MbtilesWritten written;
    if (!WriteBenchMbtiles(plan, &written)) {
        std::fprintf(stderr, "make_mbtiles: cannot write %s\n", plan.path.c_str());
        return 1;
    }
    std::printf(
        "%s %.1f MB, tiles of %lld bytes on average, level %d from column %d row %d, "
        "%d x %d tiles\n",
        plan.path.c_str(), static_cast<double>(written.size) / 1048576.0,
        static_cast<long long>(written.averageTile), kBenchTileLevel, written.firstColumn,
        written.firstRow, written.columns, written.rows);
    return 0;
}
