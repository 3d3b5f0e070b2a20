// The track recorder's cost per point: a received block (a GGA fix and its RMC) decoded with
// the recorder writing the point (one pwrite of the point and the closing tags, one
// fdatasync), beside the same decode with the recorder paused, and beside the floor any
// recorder that survives a power cut pays: one pwrite of as many bytes plus fdatasync, at the
// end of a file in the same folder. The recorder's own cost is the first less the second. And a
// day of points a second (86,400) recorded in one run, the resident memory read before and
// after. The folder is in /var/tmp, on a disk here; MOVINGMAP_BENCH_STATE names another.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/program_entry.h"
#include "base/app_state.h"
#include "gps/nmea_reader.h"
#include "platform/frontend.h"
#include "platform/platform.h"

namespace {

std::string StateFolder() {
    static const std::string folder = [] {
        const char* chosen = std::getenv("MOVINGMAP_BENCH_STATE");
        std::string pattern = chosen != nullptr ? chosen : "/var/tmp/track-bench-XXXXXX";
        if (chosen == nullptr && mkdtemp(pattern.data()) == nullptr) pattern = "/tmp";
        return pattern;
    }();
    return folder;
}

std::string Sentence(const char* body) {
    int sum = 0;
    for (const char* p = body; *p != 0; ++p) sum ^= static_cast<unsigned char>(*p);
    char text[200];
    std::snprintf(text, sizeof text, "$%s*%02X\r\n", body, sum);
    return text;
}

// A day of blocks, a fix a second moving north-east off the map image (so that the autolog
// takes no part), each a GGA and an RMC sentence as a receiver sends them.
const std::vector<std::string>& Blocks() {
    static const std::vector<std::string> blocks = [] {
        std::vector<std::string> day;
        for (int32_t s = 0; s < 86400; ++s) {
            const double minutes = 6.0 + 0.0001 * s;
            char time[16];
            std::snprintf(time, sizeof time, "%02d%02d%02d.000", s / 3600, s / 60 % 60, s % 60);
            char body[160];
            std::snprintf(body, sizeof body, "GPGGA,%s,48%07.4f,N,011%07.4f,E,1,08,0.9,520.0,M,,,,",
                          time, minutes, minutes);
            std::string block = Sentence(body);
            std::snprintf(body, sizeof body,
                          "GPRMC,%s,A,48%07.4f,N,011%07.4f,E,10.0,45.0,040127,,,A", time, minutes,
                          minutes);
            block += Sentence(body);
            block.resize(kReceiveBlockSize, ' ');
            day.push_back(block);
        }
        return day;
    }();
    return blocks;
}

void Start(bool paused) {
    platform::ResetPlatform();
    ResetAppState();
    setenv("XDG_STATE_HOME", StateFolder().c_str(), 1);
    appState.journalSlot = -1;  // the autolog's journal is measured on its own
    appState.track.paused = paused ? 1 : 0;
}

void Decode(const std::string& block) {
    ClearPollState();
    std::memcpy(appState.receiveBlock, block.data(), kReceiveBlockSize);
    DecodeReceiveBlock();
}

void Finish() {
    if (appState.track.file != INVALID_HANDLE_VALUE) CloseHandle(appState.track.file);
    std::free(appState.track.pending);
    platform::ResetPlatform();
}

void BM_DecodedBlock(benchmark::State& state) {
    const bool recording = state.range(0) != 0;
    const std::vector<std::string>& blocks = Blocks();
    Start(!recording);
    size_t i = 0;
    for (auto _ : state) {
        Decode(blocks[i % blocks.size()]);
        ++i;
    }
    if (recording && (appState.track.file == INVALID_HANDLE_VALUE || appState.track.failing)) {
        state.SkipWithError("no track written");
    }
    Finish();
}
BENCHMARK(BM_DecodedBlock)->ArgName("recording")->Arg(0)->Arg(1);

// The same bytes a point costs the recorder: its line and the closing tags after it.
void BM_SyncedAppend(benchmark::State& state) {
    const std::string path = StateFolder() + "/floor.gpx";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const std::string point =
        "   <trkpt lat=\"48.10000000\" lon=\"11.10000000\"><ele>520.0</ele><time>2027-01-04T06:00:"
        "00Z</time><sat>8</sat><hdop>0.9</hdop><extensions><gpxtpx:TrackPointExtension><gpxtpx:"
        "speed>5.14</gpxtpx:speed><gpxtpx:course>45.0</gpxtpx:course></gpxtpx:TrackPointExtension>"
        "</extensions></trkpt>\n  </trkseg>\n </trk>\n</gpx>\n";
    off_t end = 0;
    for (auto _ : state) {
        if (pwrite(fd, point.data(), point.size(), end) <= 0 || fdatasync(fd) != 0) {
            state.SkipWithError("write failed");
        }
        end += static_cast<off_t>(point.size() - 27);  // the next one over the closing tags
    }
    close(fd);
    unlink(path.c_str());
}
BENCHMARK(BM_SyncedAppend);

int64_t ResidentKb() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    long size = 0;
    long resident = 0;
    if (statm != nullptr) {
        if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE) / 1024;
}

// A day recorded at a point a second: resident memory after the first hour and at the end.
void BM_DayOfPoints(benchmark::State& state) {
    const std::vector<std::string>& blocks = Blocks();
    for (auto _ : state) {
        Start(false);
        int64_t hour = 0;
        for (size_t i = 0; i < blocks.size(); ++i) {
            Decode(blocks[i]);
            if (i == 3599) hour = ResidentKb();
        }
        state.counters["rss_after_1h_kb"] = static_cast<double>(hour);
        state.counters["rss_after_24h_kb"] = static_cast<double>(ResidentKb());
        state.counters["points"] = appState.track.pointsInFile;
        state.counters["file_mb"] = static_cast<double>(appState.track.tailOffset) / 1e6;
        Finish();
    }
}
BENCHMARK(BM_DayOfPoints)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
