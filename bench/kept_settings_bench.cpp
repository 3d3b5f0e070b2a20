// What every message of the main loop now costs when no choice changed: the kept choices
// composed and compared with the file's text (Keep settings on), and the menus' checks made
// again (the shell compares each with the one shown). Both run after each message, paints
// included, so they are set beside one poll's work (poll_bench.cpp), the least a message of the
// paint-and-poll loop does besides the paint.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/command_dispatch.h"
#include "app/kept_settings.h"
#include "app/main_window.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "platform/frontend.h"

namespace {

class QuietFrontEnd : public platform::FrontEnd {
  public:
    platform::IdleAction Idle(bool) override { return platform::IdleAction::Continue; }
    void OpenMessageBox(HWND, std::u16string_view, std::u16string_view, UINT) override {
        platform::CloseModal(IDOK);
    }
};

QuietFrontEnd frontEnd;

// A run with its window and menu bar, its file in a scratch configuration folder.
void StartRun(bool keep) {
    static std::string folder = [] {
        char pattern[] = "/tmp/kept-bench-XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    platform::ResetPlatform();
    platform::SetFrontEnd(&frontEnd);
    ResetAppState();
    UseKeptSettings();
    InitMainWindow(&editionResources, SW_SHOW);
    RestoreKeptSettings(appState.mainWindow);
    appState.keepSettings = keep ? 1 : 0;
    KeepSettingsAfterMessage();  // the file written once; from here on nothing changes
}

void BM_KeepSettingsAfterMessage(benchmark::State& state) {
    StartRun(true);
    for (auto _ : state) KeepSettingsAfterMessage();
}
BENCHMARK(BM_KeepSettingsAfterMessage);

void BM_MarkChoicesInForce(benchmark::State& state) {
    StartRun(false);
    MarkChoicesInForce();
    for (auto _ : state) MarkChoicesInForce();
}
BENCHMARK(BM_MarkChoicesInForce);

}  // namespace
