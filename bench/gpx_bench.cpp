// A full store of 5000 samples written as GPX and the same text read back, beside the autolog
// file's writer and reader on the same store. With MOVINGMAP_BENCH_GPX set, the GPX text is
// also left in that file, for tools/run-bench to time GPSBabel reading it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/program_entry.h"
#include "base/app_state.h"
#include "logs/autolog_file.h"
#include "logs/autolog_gpx.h"
#include "logs/autolog_sampling.h"
#include "platform/frontend.h"
#include "platform/platform.h"

namespace {

// A drive of 5000 samples ten seconds apart from 06:00:00, inside one degree.
void FillStore() {
    platform::ResetPlatform();
    ResetAppState();
    appState.journalSlot = -1;
    for (int32_t i = 0; i < kLogSlots; ++i) {
        const int32_t seconds = 6 * 3600 + 10 * i;
        appState.logLatitude[i] = 12.98f + 0.028f * static_cast<float>((i * 37) % 1000) / 1000.0f;
        appState.logLongitude[i] = 80.22f + 0.045f * static_cast<float>(i) / kLogSlots;
        appState.logTime[i] =
            static_cast<float>(seconds / 3600 * 10000 + seconds / 60 % 60 * 100 + seconds % 60);
    }
    appState.logCount = kLogSlots;
}

std::vector<char> Text(bool gpx) {
    const int32_t budget = gpx ? AutologGpxBudget(kLogSlots) : AutologTextBudget(kLogSlots);
    std::vector<char> text(static_cast<size_t>(budget));
    const int32_t length =
        gpx ? WriteAutologGpx(text.data(), budget) : WriteAutologFile(text.data(), budget);
    text.resize(static_cast<size_t>(length) + 1);
    return text;
}

void BM_WriteStore(benchmark::State& state) {
    const bool gpx = state.range(0) != 0;
    FillStore();
    const int32_t budget = gpx ? AutologGpxBudget(kLogSlots) : AutologTextBudget(kLogSlots);
    std::vector<char> text(static_cast<size_t>(budget));
    for (auto _ : state) {
        benchmark::DoNotOptimize(gpx ? WriteAutologGpx(text.data(), budget)
                                     : WriteAutologFile(text.data(), budget));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLogSlots);
}
BENCHMARK(BM_WriteStore)->ArgName("gpx")->Arg(0)->Arg(1);

void BM_ReadStore(benchmark::State& state) {
    const bool gpx = state.range(0) != 0;
    FillStore();
    const std::vector<char> text = Text(gpx);
    if (const char* path = std::getenv("MOVINGMAP_BENCH_GPX"); gpx && path != nullptr) {
        if (FILE* file = std::fopen(path, "wb")) {
            std::fwrite(text.data(), 1, text.size() - 1, file);
            std::fclose(file);
        }
    }
    for (auto _ : state) {
        const BOOL read =
            gpx ? ReadAutologGpx(nullptr, text.data(), static_cast<int32_t>(text.size() - 1))
                : ReadAutologFile(nullptr, text.data());
        if (!read || appState.logCount < kLogSlots - 1) state.SkipWithError("not read");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLogSlots);
    state.counters["bytes"] = static_cast<double>(text.size() - 1);
}
BENCHMARK(BM_ReadStore)->ArgName("gpx")->Arg(0)->Arg(1);

}  // namespace
