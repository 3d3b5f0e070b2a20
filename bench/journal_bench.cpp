// The autolog journal's cost per sample: SampleFix with the journal on a disk folder (a record
// and a header written, each flushed with fdatasync), beside SampleFix with no journal, and
// beside the floor any journal that survives a power cut pays: two small pwrite + fdatasync
// pairs on a file in the same folder. The folder is in /var/tmp, which is on a disk here;
// MOVINGMAP_BENCH_STATE names another.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/program_entry.h"
#include "base/app_state.h"
#include "logs/autolog_sampling.h"
#include "logs/journal_folder.h"
#include "platform/frontend.h"
#include "platform/platform.h"

namespace {

std::string StateFolder() {
    static const std::string folder = [] {
        const char* chosen = std::getenv("MOVINGMAP_BENCH_STATE");
        std::string pattern = chosen != nullptr ? chosen : "/var/tmp/journal-bench-XXXXXX";
        if (chosen == nullptr && mkdtemp(pattern.data()) == nullptr) pattern = "/tmp";
        return pattern;
    }();
    return folder;
}

// Sampling from start-up with every fix kept, the journal on (in StateFolder) or off.
void StartSampling(bool journal) {
    platform::ResetPlatform();
    ResetAppState();
    setenv("XDG_STATE_HOME", StateFolder().c_str(), 1);
    if (!journal) appState.journalSlot = -1;
    appState.autologInterval = 1;
    std::snprintf(appState.fix.timeText, sizeof appState.fix.timeText, "123519.000");
}

void BM_SampleFix(benchmark::State& state) {
    const bool journal = state.range(0) != 0;
    StartSampling(journal);
    int64_t i = 0;
    for (auto _ : state) {
        // The store restarts after 5000 samples, the journal with it, as on the road.
        SampleFix(12.98f + 1e-6f * static_cast<float>(i % 5000), 80.22f);
        ++i;
    }
    if (journal && appState.journalSlot <= 0) state.SkipWithError("no journal folder");
    CloseJournals();
    platform::ResetPlatform();
}
BENCHMARK(BM_SampleFix)->ArgName("journal")->Arg(0)->Arg(1);

void BM_TwoSyncedWrites(benchmark::State& state) {
    const std::string path = StateFolder() + "/floor.txt";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const char record[] = "123519,80.220581,12.980398,";
    off_t end = 6;
    for (auto _ : state) {
        bool ok = pwrite(fd, record, sizeof record - 1, end) > 0 && fdatasync(fd) == 0;
        ok = ok && pwrite(fd, " 1234:", 6, 0) > 0 && fdatasync(fd) == 0;
        if (!ok) state.SkipWithError("write failed");
        end += sizeof record - 1;
        if (end > 150000) end = 6;
    }
    close(fd);
    unlink(path.c_str());
}
BENCHMARK(BM_TwoSyncedWrites);

}  // namespace
